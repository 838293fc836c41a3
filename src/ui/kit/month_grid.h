#pragma once
// MonthGrid: the days a date picker shows for one month, and MonthGridModel, the list model of
// them for QML ("MonthGridModel" in Dz.Kit). Days are day texts "YYYY-MM-DD" (Gregorian). The
// grid is six weeks of seven days, Saturday first, so a month always has the same shape; days of
// the neighbouring months fill it and a day outside the allowed range is disabled.
#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dz::ui {

struct MonthGridDay {
  std::string day;         // "2025-03-01"
  int dayOfMonth = 0;      // 1...31
  bool inMonth = false;    // part of the shown month (not of a neighbouring one)
  bool enabled = false;    // inside the allowed range
  bool operator==(const MonthGridDay&) const = default;
};

inline constexpr int kMonthGridDays = 42;

// A strict day text "YYYY-MM-DD" (four-digit year, two-digit month and day, a real date);
// nullopt for anything else, so that a malformed bound is no bound.
std::optional<std::chrono::year_month_day> readDay(std::string_view day);
std::string writeDay(std::chrono::year_month_day day);

// The 42 days shown for `month` (its first day), from the Saturday on or before the 1st. A day
// is enabled when it lies in [first, last]; a missing bound does not limit that side.
std::vector<MonthGridDay> monthGridDays(std::chrono::year_month month,
                                        std::optional<std::chrono::year_month_day> first,
                                        std::optional<std::chrono::year_month_day> last);

class MonthGridModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT

  // The chosen day; the shown month starts on its month (and follows it when it changes).
  Q_PROPERTY(QString selectedDay READ selectedDay WRITE setSelectedDay NOTIFY selectedDayChanged)
  // The first and the last day that may be chosen; "" (or a malformed text) means no limit.
  Q_PROPERTY(QString firstDay READ firstDay WRITE setFirstDay NOTIFY rangeChanged)
  Q_PROPERTY(QString lastDay READ lastDay WRITE setLastDay NOTIFY rangeChanged)
  // The shown month as "YYYY-MM", and its title ("مارس 2025").
  Q_PROPERTY(QString month READ month NOTIFY monthChanged)
  Q_PROPERTY(QString title READ title NOTIFY monthChanged)
  // Whether the month before (after) holds a day that may be chosen.
  Q_PROPERTY(bool canShowPrevious READ canShowPrevious NOTIFY monthChanged)
  Q_PROPERTY(bool canShowNext READ canShowNext NOTIFY monthChanged)
  // The narrow weekday names over the seven columns, Saturday first.
  Q_PROPERTY(QStringList weekdayNames READ weekdayNames CONSTANT)

 public:
  enum Role { DayRole = Qt::UserRole + 1, DayOfMonthRole, InMonthRole, EnabledRole, SelectedRole };

  explicit MonthGridModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString selectedDay() const { return selectedDay_; }
  void setSelectedDay(const QString& day);
  QString firstDay() const { return firstDay_; }
  void setFirstDay(const QString& day);
  QString lastDay() const { return lastDay_; }
  void setLastDay(const QString& day);
  QString month() const;
  QString title() const;
  bool canShowPrevious() const;
  bool canShowNext() const;
  QStringList weekdayNames() const;

  Q_INVOKABLE void showPrevious();
  Q_INVOKABLE void showNext();
  // Whether `day` may be chosen: a real day inside the range.
  Q_INVOKABLE bool isEnabled(const QString& day) const;
  // A day as a person reads it: "14 مارس 2025"; "" for a malformed text.
  Q_INVOKABLE QString dayTitle(const QString& day) const;

 signals:
  void selectedDayChanged();
  void rangeChanged();
  void monthChanged();

 private:
  void showMonth(std::chrono::year_month month);
  void rebuild();

  QString selectedDay_;
  QString firstDay_;
  QString lastDay_;
  std::chrono::year_month month_;
  std::vector<MonthGridDay> days_;
};

}  // namespace dz::ui
