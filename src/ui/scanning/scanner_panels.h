#pragma once
// The view-models of the camera's surroundings, shared by the capture sheet and the scanner:
//
// ScannerUnavailableModel ("ScannerUnavailableModel" in Dz.Scanning): the panel shown instead of
// the camera. Its texts follow `availability`; the manual entry trims the typed code and hands
// it on through manualSubmitted.
//
// BarcodeCaptureModel ("BarcodeCaptureModel"): the capture sheet. It probes the camera when
// made, when the sheet comes on screen (reprobe) and every time the application becomes
// active; a code from the camera or the manual entry is trimmed, handed on through captured,
// and the sheet asks to be dismissed.
//
// GUI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "platform/barcode/barcode_types.h"

namespace dz::ui {

// The availability as QML sees it: 0 available, 1 permission denied, 2 unsupported.
int availabilityValue(platform::BarcodeScannerAvailability availability);

class ScannerUnavailableModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Inputs: the availability (as availabilityValue) and the backend whose settings page opens.
  Q_PROPERTY(int availability READ availability WRITE setAvailability NOTIFY availabilityChanged)
  Q_PROPERTY(QObject* camera READ camera WRITE setCamera NOTIFY cameraChanged)
  // The text typed so far.
  Q_PROPERTY(QString manual READ manual WRITE setManual NOTIFY manualChanged)
  Q_PROPERTY(QString title READ title NOTIFY availabilityChanged)
  Q_PROPERTY(QString explanation READ explanation NOTIFY availabilityChanged)
  Q_PROPERTY(bool showsSettings READ showsSettings NOTIFY availabilityChanged)
  // The confirm button: enabled while `manual` holds more than spaces and tabs.
  Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY manualChanged)
  Q_PROPERTY(QString settingsText READ settingsText CONSTANT)
  Q_PROPERTY(QString manualPlaceholder READ manualPlaceholder CONSTANT)
  Q_PROPERTY(QString manualLabel READ manualLabel CONSTANT)
  Q_PROPERTY(QString manualHint READ manualHint CONSTANT)
  Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)

 public:
  using QObject::QObject;

  int availability() const { return availability_; }
  void setAvailability(int value);
  QObject* camera() const { return camera_; }
  void setCamera(QObject* camera);
  QString manual() const { return manual_; }
  void setManual(const QString& text);
  QString title() const;
  QString explanation() const;
  bool showsSettings() const { return availability_ == 1; }
  bool canSubmit() const;
  QString settingsText() const;
  QString manualPlaceholder() const;
  QString manualLabel() const;
  QString manualHint() const;
  QString confirmLabel() const;

  // The code typed, trimmed of white space and line breaks: nothing when that leaves nothing;
  // otherwise manualSubmitted(code) and the field empties.
  Q_INVOKABLE void submit();
  // Opens the system settings page of the application, where the platform has one.
  Q_INVOKABLE void openSettings();

 signals:
  void availabilityChanged();
  void cameraChanged();
  void manualChanged();
  void manualSubmitted(const QString& code);

 private:
  int availability_ = 0;
  QPointer<QObject> camera_;
  QString manual_;
};

class BarcodeCaptureModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* camera READ camera WRITE setCamera NOTIFY cameraChanged)
  // availabilityValue of the last probe.
  Q_PROPERTY(int availability READ availability NOTIFY availabilityChanged)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString hint READ hint CONSTANT)

 public:
  explicit BarcodeCaptureModel(QObject* parent = nullptr);

  QObject* camera() const { return camera_; }
  void setCamera(QObject* camera);
  int availability() const { return availability_; }
  QString title() const;
  QString hint() const;

  // Probes the camera again.
  Q_INVOKABLE void reprobe();
  // The sheet's capture: the code trimmed of white space and line breaks goes to captured,
  // then dismissRequested.
  Q_INVOKABLE void capture(const QString& code);

 signals:
  void cameraChanged();
  void availabilityChanged();
  void captured(const QString& code);
  void dismissRequested();

 private:
  QPointer<QObject> camera_;
  int availability_ = 0;
};

}  // namespace dz::ui
