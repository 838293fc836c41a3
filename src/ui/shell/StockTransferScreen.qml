import QtQuick
import Dz.Kit

// Stands where the stock transfer screen goes until the van family builds it, with the
// interface the console gives it: the transfer-list drawer's flag, which belongs to the shell.
ScreenPlaceholder {
    objectName: "stockTransferScreen"
    property QtObject context
    // The shell's transfer-list flag (read; changes go through listOpenRequested).
    property bool listOpen: false
    signal listOpenRequested(bool open)

    title: "تحويل المخزون"
}
