#pragma once
// Laying a page out when it is first shown: a page of a tab or page stack is
// measured with all its siblings (every text of every hidden page goes
// through the font machinery, Chinese texts load the Chinese font), although
// only one page shows.  LayOutWhenShown moves the page's content (its layout
// and the widgets in it) onto a hidden inner widget that shows, and so is
// measured and laid out, when the page is first shown.  Every widget stays
// where code and scripts find it (same object, same names, under the same
// page), and hidden pages stay as hidden as before.
//
// A page that most runs never show (a service tab) need not be built at all
// until then: BuildWhenShown runs its builder on the first show.
#include <functional>

class QWidget;

// For a page with a layout; a page without one is left as it is.  Call it
// once the page is built.
void LayOutWhenShown(QWidget* page);

// Runs `build` when `page` is first shown (at once when it shows already);
// `build` puts the page's content in place, and may run earlier when code
// asks for the content first.
void BuildWhenShown(QWidget* page, std::function<void()> build);
