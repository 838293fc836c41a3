/*
 * Builds the six-week day grid of a date picker and serves it to QML as a list model. Day texts
 * are parsed into calendar dates for every comparison and written back in the same format for the
 * rows. The model keeps the selection and both limits as text, and recomputes its rows when the
 * shown month or a limit changes. Selection is worked out as a row is read, so it needs only a
 * change signal.
 */
#include "ui/kit/month_grid.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include <cstdio>

namespace dz::ui {

namespace chr = std::chrono;

namespace {

// The Arabic names of the months (wide) and weekdays (narrow, Sunday first), from ICU.
struct CalendarNames {
  QStringList months;
  QStringList weekdays;
};

// Loaded once, on first use, and kept for the whole process. If ICU reports a failure, both lists
// stay empty, and the callers must cope with that.
const CalendarNames& calendarNames() {
  static const CalendarNames names = [] {
    CalendarNames result;
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(icu::Locale("ar"), status);
    if (U_FAILURE(status)) return result;
    int32_t count = 0;
    const icu::UnicodeString* months = symbols.getMonths(count, icu::DateFormatSymbols::STANDALONE,
                                                         icu::DateFormatSymbols::WIDE);
    for (int32_t i = 0; i < count; ++i) {
      // ICU and Qt both store UTF-16, so the buffer is read as it is. The length is passed because
      // the buffer need not be null-terminated, and QString copies the text, which outlives
      // `symbols`.
      result.months.append(QString(reinterpret_cast<const QChar*>(months[i].getBuffer()),
                                   months[i].length()));
    }
    // ICU's weekday arrays start at index 1 (Sunday).
    const icu::UnicodeString* weekdays = symbols.getWeekdays(
        count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::SHORT);
    // Skipping the unused index 0 leaves Sunday at 0 and Saturday at 6 in the list.
    for (int32_t i = 1; i < count; ++i) {
      result.weekdays.append(QString(reinterpret_cast<const QChar*>(weekdays[i].getBuffer()),
                                     weekdays[i].length()));
    }
    return result;
  }();
  return names;
}

std::optional<chr::year_month_day> readQDay(const QString& day) {
  return readDay(day.toStdString());
}

chr::year_month today() {
  // `system_clock` counts in UTC, so this is the UTC day, with no time zone applied.
  const chr::year_month_day day(chr::floor<chr::days>(chr::system_clock::now()));
  return day.year() / day.month();
}

}  // namespace

std::optional<chr::year_month_day> readDay(std::string_view day) {
  // The length test comes first, so that the indexing here and in the loop stays inside the text.
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t lengths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    for (std::size_t c = starts[i]; c < starts[i] + lengths[i]; ++c) {
      if (day[c] < '0' || day[c] > '9') return std::nullopt;
      parts[i] = parts[i] * 10 + (day[c] - '0');
    }
  }
  const chr::year_month_day date{chr::year(parts[0]), chr::month(static_cast<unsigned>(parts[1])),
                                 chr::day(static_cast<unsigned>(parts[2]))};
  // The digits alone allow dates that do not exist: "2025-02-30" gives 2025, 2, 30 and is turned
  // away here.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string writeDay(chr::year_month_day day) {
  char text[16];
  // Zero padding keeps the text at ten characters for years 0 to 9999, the form `readDay` accepts.
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}

std::vector<MonthGridDay> monthGridDays(chr::year_month month,
                                        std::optional<chr::year_month_day> first,
                                        std::optional<chr::year_month_day> last) {
  const chr::sys_days firstOfMonth{month / chr::day(1)};
  // Days back from the 1st to the Saturday on or before it.
  const chr::days lead = chr::weekday(firstOfMonth) - chr::Saturday;
  std::vector<MonthGridDay> days;
  days.reserve(kMonthGridDays);
  for (int i = 0; i < kMonthGridDays; ++i) {
    const chr::sys_days date = firstOfMonth - lead + chr::days(i);
    const chr::year_month_day ymd(date);
    // The range test ignores the month, so a neighbouring month's day can be enabled too.
    days.push_back({writeDay(ymd), static_cast<int>(static_cast<unsigned>(ymd.day())),
                    ymd.year() == month.year() && ymd.month() == month.month(),
                    (!first || date >= chr::sys_days(*first)) &&
                        (!last || date <= chr::sys_days(*last))});
  }
  return days;
}

// Filling the grid here gives the model its 42 rows from the start; later changes replace their
// contents, never their number.
MonthGridModel::MonthGridModel(QObject* parent) : QAbstractListModel(parent), month_(today()) {
  days_ = monthGridDays(month_, std::nullopt, std::nullopt);
}

int MonthGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(days_.size());
}

QVariant MonthGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const MonthGridDay& day = days_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case DayRole:
      return QString::fromStdString(day.day);
    case DayOfMonthRole:
      return day.dayOfMonth;
    case InMonthRole:
      return day.inMonth;
    case EnabledRole:
      return day.enabled;
    case SelectedRole:
      // Compared as text, so a malformed selection matches no row.
      return QString::fromStdString(day.day) == selectedDay_;
    default:
      return {};
  }
}

QHash<int, QByteArray> MonthGridModel::roleNames() const {
  return {{DayRole, "day"},
          {DayOfMonthRole, "dayOfMonth"},
          {InMonthRole, "inMonth"},
          {EnabledRole, "enabled"},
          {SelectedRole, "selected"}};
}

void MonthGridModel::setSelectedDay(const QString& day) {
  if (day == selectedDay_) return;
  selectedDay_ = day;
  // `selectedDay_` is already set here, because `showMonth` signals the rows and views then read
  // the new selection. An empty or malformed day leaves the shown month as it is, and a day
  // outside the limits is still accepted.
  if (const auto date = readQDay(day)) {
    showMonth(date->year() / date->month());
  }
  // Needed even after `showMonth`, which does nothing when the new day lies in the month already
  // shown.
  if (!days_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
  emit selectedDayChanged();
}

void MonthGridModel::setFirstDay(const QString& day) {
  if (day == firstDay_) return;
  firstDay_ = day;
  // Each row stores its enabled flag, so a new limit means recomputing the rows.
  rebuild();
  emit rangeChanged();
  // The month itself stays, but `canShowPrevious` and `canShowNext` depend on the limits and
  // notify through this signal.
  emit monthChanged();
}

void MonthGridModel::setLastDay(const QString& day) {
  if (day == lastDay_) return;
  lastDay_ = day;
  rebuild();
  emit rangeChanged();
  emit monthChanged();
}

QString MonthGridModel::month() const {
  return QString::asprintf("%04d-%02u", static_cast<int>(month_.year()),
                           static_cast<unsigned>(month_.month()));
}

QString MonthGridModel::title() const {
  const QStringList& months = calendarNames().months;
  const auto index = static_cast<qsizetype>(static_cast<unsigned>(month_.month())) - 1;
  // `value()` yields an empty name when the ICU names are missing, where `[]` would be out of
  // range.
  return QStringLiteral("%1 %2").arg(months.value(index)).arg(static_cast<int>(month_.year()));
}

bool MonthGridModel::canShowPrevious() const {
  const auto first = readQDay(firstDay_);
  // With a first day of 2025-03-01, March has no previous month to show; with 2025-02-28 it has
  // one.
  return !first || chr::sys_days(month_ / chr::day(1)) > chr::sys_days(*first);
}

bool MonthGridModel::canShowNext() const {
  const auto last = readQDay(lastDay_);
  // The mirror case: a last day of 2025-03-31 ends at March, while 2025-04-01 lets April be shown.
  return !last || chr::sys_days(month_ / chr::last) < chr::sys_days(*last);
}

QStringList MonthGridModel::weekdayNames() const {
  const QStringList& sundayFirst = calendarNames().weekdays;
  // Guards the fixed indexes below when the names could not be loaded.
  if (sundayFirst.size() != 7) return {};
  QStringList saturdayFirst{sundayFirst[6]};
  for (int i = 0; i < 6; ++i) saturdayFirst.append(sundayFirst[i]);
  return saturdayFirst;
}

void MonthGridModel::showPrevious() {
  // The limit is checked again here, so a call from QML cannot step past it. Month arithmetic
  // carries the year: January 2025 goes back to December 2024.
  if (canShowPrevious()) showMonth(month_ - chr::months(1));
}

void MonthGridModel::showNext() {
  if (canShowNext()) showMonth(month_ + chr::months(1));
}

bool MonthGridModel::isEnabled(const QString& day) const {
  const auto date = readQDay(day);
  if (!date) return false;
  const auto first = readQDay(firstDay_);
  const auto last = readQDay(lastDay_);
  // The same inclusive rule as in `monthGridDays`, but worked out from the text, so it also
  // answers for days outside the shown grid.
  return (!first || chr::sys_days(*date) >= chr::sys_days(*first)) &&
         (!last || chr::sys_days(*date) <= chr::sys_days(*last));
}

QString MonthGridModel::dayTitle(const QString& day) const {
  const auto date = readQDay(day);
  if (!date) return {};
  const auto index = static_cast<qsizetype>(static_cast<unsigned>(date->month())) - 1;
  return QStringLiteral("%1 %2 %3")
      .arg(static_cast<unsigned>(date->day()))
      .arg(calendarNames().months.value(index))
      .arg(static_cast<int>(date->year()));
}

// Applies no limits of its own; the stepping methods check them first, while a selected day may
// lead to any month.
void MonthGridModel::showMonth(chr::year_month month) {
  if (month == month_) return;
  month_ = month;
  rebuild();
  emit monthChanged();
}

void MonthGridModel::rebuild() {
  // Always six weeks: the rows stay, their days change.
  days_ = monthGridDays(month_, readQDay(firstDay_), readQDay(lastDay_));
  // Naming no roles marks every role as changed. Since the row count is constant, no model reset
  // is needed and views can keep their delegates.
  emit dataChanged(index(0), index(rowCount() - 1));
}

}  // namespace dz::ui
