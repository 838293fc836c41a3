#pragma once
// The rows of the rep roster: one per enrolled rep, in the roster's order (by name), each with
// its badge (initial and OKLCH colour) and the line under the name. The roster neither sorts
// nor filters; a rep whose session the server ended is listed like any other and says so.
//
// GUI thread only.
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "services/auth/enrolled_rep.h"

namespace dz::ui {

// The line under a rep's name: the session-ended notice when the rep's id is in `expiredRepIds`,
// else the rep's detail line (role and route), else none.
struct RosterSecondLine {
  std::string text;
  bool expired = false;
  friend bool operator==(const RosterSecondLine&, const RosterSecondLine&) = default;
};
std::optional<RosterSecondLine> rosterSecondLine(const services::auth::EnrolledRep& rep,
                                                 const std::set<std::string>& expiredRepIds);

class RepRosterModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The login screen's view-model owns the roster")
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  enum Role {
    RepIdRole = Qt::UserRole + 1,
    NameRole,
    InitialRole,
    LRole,
    CRole,
    HRole,
    SecondLineRole,        // "" when the row has none
    SecondLineExpiredRole  // the second line is the session-ended notice
  };

  explicit RepRosterModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  // Shows `reps` in their order with the second lines `expiredRepIds` gives them. Rows whose
  // rep ids stay in place are updated in place; any other change resets the list.
  void setReps(std::vector<services::auth::EnrolledRep> reps,
               const std::set<std::string>& expiredRepIds);
  const std::vector<services::auth::EnrolledRep>& reps() const { return reps_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  struct Row {
    services::auth::EnrolledRep rep;
    std::optional<RosterSecondLine> secondLine;
    friend bool operator==(const Row&, const Row&) = default;
  };
  std::vector<services::auth::EnrolledRep> reps_;
  std::vector<Row> rows_;
};

}  // namespace dz::ui
