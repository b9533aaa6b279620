#include "app/parvoview.h"

CPageDialog* NewPage(PageIndex which, QWidget* parent) {
  (void)parent;
  switch (which) {
    default: return nullptr;
  }
}
