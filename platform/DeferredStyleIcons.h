// The arrows of the menu bar's and tool bar's overflow buttons, read when
// first drawn.
#pragma once

class QApplication;

namespace platform {

// The menu bar and every tool bar make a button for the items that do not fit
// in the window, hidden while everything fits, and ask the style for its arrow
// when they are made. Reading the style's arrow reads its image files, and the
// first image read of the process loads every image format plug-in installed
// (GIF, ICO, JPEG and more): about 2 per cent of the start-up's instructions
// before the window's first paint, although the arrows are drawn only in a
// window too narrow for its menus or tool buttons. The application's style is
// wrapped so that these arrows read their images when first drawn or
// measured; everything else the style does is its own, and an arrow drawn is
// the same pixmap, at every size and scale, as the style's own. Drawn, the
// Fusion style's arrows read their images as PNG, so that even a window too
// narrow for its tool buttons starts without the image format plug-ins.
void DeferExtensionButtonIcons(QApplication& app);

}  // namespace platform
