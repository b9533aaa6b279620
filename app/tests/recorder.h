// A window that keeps what is posted to it.
#pragma once

#include <QWidget>
#include <vector>

#include "app/qtcommon/msgtarget.h"

class Recorder : public QWidget, public CMsgTarget {
 public:
  explicit Recorder(QWidget* parent = nullptr) : QWidget(parent) {}
  std::vector<plat::Message> messages;

 protected:
  void WindowProc(const plat::Message& msg) override { messages.push_back(msg); }
};
