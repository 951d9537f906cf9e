#include "widgets/LayOutWhenShown.h"

#include <QEvent>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <utility>

namespace {

// Runs `shown` on the page's first show, before the page first paints.
class FirstShowWatcher : public QObject {
 public:
  FirstShowWatcher(QWidget* page, std::function<void()> shown) : QObject(page), shown_(std::move(shown)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      watched->removeEventFilter(this);
      const std::function<void()> shown = std::exchange(shown_, {});
      shown();
      // In place before the page first paints.
      if (QLayout* layout = static_cast<QWidget*>(watched)->layout()) layout->activate();
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> shown_;
};

}  // namespace

void LayOutWhenShown(QWidget* page) {
  if (!page || !page->layout()) return;
  auto* content = new QWidget(page);
  // The page's layout and the widgets it holds move onto the content.
  content->setLayout(page->layout());
  // Below widgets the page places itself, as the layout's widgets were.
  content->lower();
  auto* frame = new QVBoxLayout(page);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(content);
  if (page->isVisible()) {
    content->show();
    return;
  }
  // A hidden widget is left out of its layout's size: nothing in it is
  // measured until it shows.
  content->hide();
  page->installEventFilter(new FirstShowWatcher(page, [content] { content->show(); }));
}

void BuildWhenShown(QWidget* page, std::function<void()> build) {
  if (!page || !build) return;
  if (page->isVisible()) {
    build();
    return;
  }
  page->installEventFilter(new FirstShowWatcher(page, std::move(build)));
}
