/*
 * Turns enrolled reps and a set of expired ids into list rows, and tells attached views only what
 * changed. setReps builds the complete new rows first, then compares them with the held ones to
 * choose between a model reset and per-row dataChanged signals. rowCount and data read just the
 * stored rows, so a newly expired session shows after the next setReps call.
 */
#include "ui/login/rep_roster_model.h"

#include "ui/login/login_texts.h"

namespace dz::ui {

std::optional<RosterSecondLine> rosterSecondLine(const services::auth::EnrolledRep& rep,
                                                 const std::set<std::string>& expiredRepIds) {
  if (expiredRepIds.contains(rep.id)) return RosterSecondLine{login::kSessionEnded, true};
  if (auto detail = rep.detailLine()) return RosterSecondLine{std::move(*detail), false};
  return std::nullopt;
}

void RepRosterModel::setReps(std::vector<services::auth::EnrolledRep> reps,
                             const std::set<std::string>& expiredRepIds) {
  std::vector<Row> rows;
  rows.reserve(reps.size());
  for (const auto& rep : reps) rows.push_back({rep, rosterSecondLine(rep, expiredRepIds)});
  // Each row has its own copy of its rep, so the vector can be moved now; reps() returns the new
  // list before any signal below is emitted.
  reps_ = std::move(reps);

  bool sameIds = rows.size() == rows_.size();
  for (std::size_t i = 0; sameIds && i < rows.size(); ++i) {
    // Ids are compared by position: held a, b against new b, a resets the list, while a changed
    // name under the same id does not.
    sameIds = rows[i].rep.id == rows_[i].rep.id;
  }
  if (!sameIds) {
    // Read before the move below takes the contents of `rows`.
    const bool countChanges = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (countChanges) emit countChanged();
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == rows_[i]) continue;
    rows_[i] = std::move(rows[i]);
    const QModelIndex at = index(static_cast<int>(i));
    // Naming no roles tells views that any role of the row may have changed.
    emit dataChanged(at, at);
  }
}

int RepRosterModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RepRosterModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case RepIdRole: return QString::fromStdString(row.rep.id);
    case NameRole: return QString::fromStdString(row.rep.name);
    case InitialRole: return QString::fromStdString(row.rep.initial);
    case LRole: return row.rep.l;
    case CRole: return row.rep.c;
    case HRole: return row.rep.h;
    case SecondLineRole:
      return row.secondLine ? QString::fromStdString(row.secondLine->text) : QString();
    case SecondLineExpiredRole: return row.secondLine && row.secondLine->expired;
    default: return {};
  }
}

QHash<int, QByteArray> RepRosterModel::roleNames() const {
  return {{RepIdRole, "repId"},         {NameRole, "name"},
          {InitialRole, "initial"},     {LRole, "repL"},
          {CRole, "repC"},              {HRole, "repH"},
          {SecondLineRole, "secondLine"}, {SecondLineExpiredRole, "secondLineExpired"}};
}

}  // namespace dz::ui
