#pragma once

#include <QWidget>

namespace velmo {

// The root view shown until the start-up sequence provides the application's pages.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderPage(QWidget *parent = nullptr);
};

} // namespace velmo
