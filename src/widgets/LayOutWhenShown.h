#pragma once
// Laying a page out when it is first shown: a page of a tab or page stack is
// measured with all its siblings (every text of every hidden page goes
// through the font machinery, Chinese texts load the Chinese font), although
// only one page shows.  LayOutWhenShown moves the page's content (its layout
// and the widgets in it) onto a hidden inner widget that shows, and so is
// measured and laid out, when the page is first shown.  Every widget stays
// where code and scripts find it (same object, same names, under the same
// page), and hidden pages stay as hidden as before.
class QWidget;

// For a page with a layout; a page without one is left as it is.  Call it
// once the page is built.
void LayOutWhenShown(QWidget* page);
