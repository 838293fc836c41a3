/*
 * Holds the state behind the panel that replaces the camera and behind the sheet that captures a
 * single code. In the panel, the availability selects the texts, and submit() hands on the trimmed
 * entry and then empties the field. The capture sheet keeps its own availability up to date by
 * probing the backend, and capture() passes a code on before asking to be dismissed.
 */
#include "ui/scanning/scanner_panels.h"

#include <QGuiApplication>

#include "model/unicode_text.h"
#include "ui/scanning/barcode_camera_reader.h"
#include "ui/scanning/scanning_texts.h"

namespace dz::ui {

namespace {
namespace t = scanning_texts;
QString qs(const char* text) { return QString::fromUtf8(text); }
}  // namespace

int availabilityValue(platform::BarcodeScannerAvailability availability) {
  // The cast relies on the enumerators having the values QML expects; showsSettings() compares
  // with 1, so reordering the enum would change which panel appears.
  return static_cast<int>(availability);
}

void ScannerUnavailableModel::setAvailability(int value) {
  if (availability_ == value) return;
  availability_ = value;
  emit availabilityChanged();
}

void ScannerUnavailableModel::setCamera(QObject* camera) {
  if (camera_ == camera) return;
  camera_ = camera;
  emit cameraChanged();
}

void ScannerUnavailableModel::setManual(const QString& text) {
  if (manual_ == text) return;
  manual_ = text;
  emit manualChanged();
}

QString ScannerUnavailableModel::title() const {
  // Any value other than 1 gets the unsupported texts.
  return qs(showsSettings() ? t::kDeniedTitle : t::kUnsupportedTitle);
}

QString ScannerUnavailableModel::explanation() const {
  return qs(showsSettings() ? t::kDeniedExplanation : t::kUnsupportedExplanation);
}

bool ScannerUnavailableModel::canSubmit() const {
  return !model::trimWhitespace(manual_.toStdString()).empty();
}

QString ScannerUnavailableModel::settingsText() const { return qs(t::kOpenSettings); }
QString ScannerUnavailableModel::manualPlaceholder() const { return qs(t::kManualPlaceholder); }
QString ScannerUnavailableModel::manualLabel() const { return qs(t::kManualLabel); }
QString ScannerUnavailableModel::manualHint() const { return qs(t::kManualHint); }
QString ScannerUnavailableModel::confirmLabel() const { return qs(t::kConfirmBarcode); }

void ScannerUnavailableModel::submit() {
  const std::string code = model::trimWhitespaceAndNewlines(manual_.toStdString());
  // Checked here as well as in canSubmit(), because submit() can be called without the button and
  // also trims line breaks.
  if (code.empty()) return;
  emit manualSubmitted(QString::fromStdString(code));
  // Goes through the setter so that manualChanged refreshes the field and canSubmit. The submitted
  // code is a separate copy, so clearing does not affect it.
  setManual({});
}

void ScannerUnavailableModel::openSettings() { cameraBackendOr(camera_).openSettings(); }

BarcodeCaptureModel::BarcodeCaptureModel(QObject* parent) : QObject(parent) {
  reprobe();
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // Passing this as the context object ends the connection when the model is destroyed.
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      if (s == Qt::ApplicationActive) reprobe();
    });
  }
}

void BarcodeCaptureModel::setCamera(QObject* camera) {
  if (camera_ == camera) return;
  camera_ = camera;
  emit cameraChanged();
  // The stored availability belongs to the previous backend, so the new one is probed at once.
  reprobe();
}

QString BarcodeCaptureModel::title() const { return qs(t::kCaptureTitle); }
QString BarcodeCaptureModel::hint() const { return qs(t::kAimHint); }

void BarcodeCaptureModel::reprobe() {
  const int value = availabilityValue(cameraBackendOr(camera_).currentAvailability());
  if (value == availability_) return;
  availability_ = value;
  emit availabilityChanged();
}

void BarcodeCaptureModel::capture(const QString& code) {
  // Emitted before the dismissal, so directly connected receivers have the code before the sheet
  // begins to close.
  emit captured(QString::fromStdString(model::trimWhitespaceAndNewlines(code.toStdString())));
  emit dismissRequested();
}

}  // namespace dz::ui
