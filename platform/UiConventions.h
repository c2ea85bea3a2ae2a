// What every window of the program shares: Qt's own dialogs and edit-box menus
// in Japanese, dialogs that open with the focus on their first input and a
// tab order that follows the layout, menus whose shared accelerator letters
// step through the enabled items, and Enter pressing the focused button.
#pragma once

#include <optional>
#include <vector>

class QAction;
class QApplication;
class QChar;
class QComboBox;
class QPoint;
class QRect;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace platform {

// The accelerator letter of a menu item's caption ("(&P)"), upper case; a
// null character when it has none.
QChar AcceleratorOf(const QAction* a);

// Loads Qt's Japanese translation of its base module; without it (the package
// is missing) Qt's own texts stay English and nothing is said. True when loaded.
bool InstallQtTranslation(QApplication& app);

// Every dialog of the program shown from now on gets the reading-order rules
// below; Qt's standard dialogs (file, folder, font, colour, message boxes,
// text questions) keep their own focus.
void InstallDialogFocusRules(QApplication& app);

// A dialog that needs more room than its screen has (a small screen, large
// fonts or scaling) is cut to the screen, and its largest control (or the
// whole form) scrolls, so that every control and button can be reached; a
// dialog placed by the program that would run past the screen's right or
// lower edge is moved onto it. Dialogs that fit are left as they are. Every
// dialog shown after InstallDialogFocusRules gets this before it is placed.
void FitDialogToScreen(QWidget* dialog);
// A dialog's status bar takes room only while it shows a message: empty, it
// left a blank band under the dialog's buttons. Every dialog shown after
// InstallDialogFocusRules gets this before it is placed.
void ShowStatusBarsOnlyWithText(QWidget* dialog);
// The part of a window's screen its inside may take: the available area less
// a title bar above and a thin border around (empty without a screen).
QRect RoomOnScreen(const QWidget* window);

// Orders the tab chain of the dialog's visible controls as they are read
// (rows from top to bottom, left to right within a row; a control disabled
// now keeps its place for when it is enabled) and puts the focus on the first
// enabled input (not a button). A tab page shown later gets the same rules.
void ApplyReadingOrder(QWidget* dialog);

// In every menu, repeated presses of an accelerator letter that several items
// carry move the highlight through the enabled ones in turn.
void InstallMenuAcceleratorRules(QApplication& app);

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

// Tabs that all show, none behind scroll arrows, as far as the screen has
// room for them: the tab widget (and so its window) is at least as wide as
// its shown tabs unless that is wider than the screen. Call it again when
// tabs are shown or hidden.
void FitWidthToTabs(QTabWidget* tabs);

// The bounds of a window restored from its settings, such that its title bar
// (the top titleBarHeight pixels of frame) lies on the screens' available
// areas. frame holds the frame's top left and the size of the window's inside,
// which lies below the title bar. A window whose title bar lies on the screens
// and whose size fits the screen of its title bar is left as it is; otherwise
// it is moved onto the screen its title bar lies on most (or the nearest one),
// keeping its size where that fits the screen and cut to the screen where
// not, and lying on it whole.
QRect KeepTitleBarOnScreen(const QRect& frame, const std::vector<QRect>& screens, int titleBarHeight);
// The room a window's frame takes beside and below its inside, as allowed
// for on every screen (window managers draw one to a few pixels).
inline constexpr int kFrameBorder = 4;
// Bounds as KeepTitleBarOnScreen takes them, whose frame (the title bar above
// the inside and a border of `border` pixels beside and below it) is wider or
// taller than the screen its title bar lies on, cut so that the whole frame
// fits and moved onto that screen's edge. A window stored as wide as its
// screen had its frame run past the screen's edges by the borders. Bounds
// whose frame lies on the screens, or that are merely placed partly past an
// edge, are left as they are.
QRect KeepFrameOnScreen(const QRect& frame, const std::vector<QRect>& screens, int titleBarHeight, int border);
// Both over the available areas of the screens in use, for a window of the
// program about to take its stored bounds.
QRect RestoredWindowBounds(const QWidget* window, const QRect& stored);

// Places a window that has no stored bounds before it is first shown: its
// inside centred on its screen's available area, as designed, where the whole
// window lies on the area so. A window that would not (larger than the room,
// as on a small screen or with the desktop's scaling) is cut to the room and
// lies on the area whole, its title bar on it; the result is then the top
// left its frame should take once the window system has framed it.
std::optional<QPoint> PlaceUnstoredWindow(QWidget* window);

// Enter on a push button that has the focus presses it, as Space does, also
// where the form's buttons take no part in Qt's default-button scheme.
void InstallFocusedButtonEnterRule(QApplication& app);

// Ctrl+Tab and Ctrl+Shift+Tab turn a dialog's page control to the next or
// the previous shown page wherever the focus is in the dialog, before the
// control with the focus sees the key; hidden pages are passed over as
// disabled ones are.
void InstallPageKeyRule(QApplication& app);

// The translation, the focus rules, the menu accelerator rules, the Enter
// rule of focused buttons and the page-key rule; called once at start-up.
void InstallUiConventions(QApplication& app);

}  // namespace platform
