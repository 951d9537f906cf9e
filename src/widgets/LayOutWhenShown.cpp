#include "widgets/LayOutWhenShown.h"

#include <QEvent>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Shows the page's content on the page's first show.
class FirstShowWatcher : public QObject {
 public:
  FirstShowWatcher(QWidget* page, QWidget* content) : QObject(page), content_(content) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      watched->removeEventFilter(this);
      auto* page = static_cast<QWidget*>(watched);
      content_->show();
      // In place before the page first paints.
      if (QLayout* layout = page->layout()) layout->activate();
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* content_;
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
  page->installEventFilter(new FirstShowWatcher(page, content));
}
