// What every window of the program shares: Qt's own dialogs and edit-box menus
// in Japanese, and dialogs that open with the focus on their first input and a
// tab order that follows the layout.
#pragma once

class QApplication;
class QComboBox;
class QTableWidget;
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

// How wide a combo box of a form may grow, in digits: some twenty Japanese
// characters of a title or kind name.
inline constexpr int kComboWidthChars = 40;

// A combo box at most about `chars` digits wide however long its items are
// (less when its items are shorter), whose drop-down list is as wide as its
// widest item, within the screen; the list follows later changes of the items.
void LimitComboWidth(QComboBox* box, int chars = kComboWidthChars);
// The same for every combo box of a form.
void LimitComboWidths(QWidget* form, int chars = kComboWidthChars);

// Columns at least as wide as their header texts, the last one taking the
// room left over, and a table wide enough to show every header whole.
void FitColumnsToHeaders(QTableWidget* table);

// The translation and the focus rules; called once at start-up.
void InstallUiConventions(QApplication& app);

}  // namespace platform
