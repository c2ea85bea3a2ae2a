// What every window of the program shares: Qt's own dialogs and edit-box menus
// in Japanese, and dialogs that open with the focus on their first input and a
// tab order that follows the layout.
#pragma once

class QApplication;
class QWidget;

namespace platform {

// Loads Qt's Japanese translation of its base module; without it (the package
// is missing) Qt's own texts stay English and nothing is said. True when loaded.
bool InstallQtTranslation(QApplication& app);

// Every dialog shown from now on gets the reading-order rules below.
void InstallDialogFocusRules(QApplication& app);

// Orders the tab chain of the dialog's visible inputs as they are read (rows
// from top to bottom, left to right within a row) and puts the focus on the
// first input (not a button). A tab page shown later gets the same rules.
void ApplyReadingOrder(QWidget* dialog);

// A dialog whose first input is not the first in reading order (the list of a
// list dialog below its chooser) names it in this property.
inline constexpr const char* kFirstInputProperty = "firstInput";

// Both of the above; called once at start-up.
void InstallUiConventions(QApplication& app);

}  // namespace platform
