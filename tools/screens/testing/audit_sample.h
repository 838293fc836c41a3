#pragma once
// For the audit's own tests: a small screen written as QML, drawn in a 400x300 window and
// audited. GUI thread only.
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "tools/screens/screen_renderer.h"

namespace dz::screens::audit_sample {

// What the audit finds in `body` (the content of an Item filling a 400x300 window), but where the
// page itself holds its samples (the samples stand where each case puts them). Fails the test
// when Qt warned while drawing it.
inline QStringList auditOf(const QByteArray& body,
                           Qt::LayoutDirection direction = Qt::RightToLeft) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Audited.qml"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("import QtQuick\nimport QtQuick.Layouts\nimport QtQuick.Templates as T\nimport Dz.Kit\n"
             "import Dz.Customers\n"
             "Item {\nobjectName: 'samplePage'\n" +
             body + "\n}\n");
  file.close();
  RenderRequest request{QUrl::fromLocalFile(path), QSize(400, 300), direction};
  request.audit = true;
  const RenderResult result = renderScreen(request);
  EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
  QStringList findings = result.findings;
  findings.removeIf([](const QString& finding) {
    return finding.startsWith(QStringLiteral("leading: Audited#samplePage — "));
  });
  return findings;
}

}  // namespace dz::screens::audit_sample
