#pragma once

// The window's host for floating content anchored to another widget (a hint beside a field, a
// marker over a word): the content stands over the window's page, under its popups, and follows
// its anchor's place in the window as the anchor or any widget around it moves or resizes. It
// hides while the anchor is hidden and goes with the anchor. The root page installs the host on
// its window under the label "main"; screens reach it from any widget of the window.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace velmo {

class OverlayPortalHost final : public QObject
{
public:
    static constexpr QLatin1StringView kMainLabel{"main"};

    // The host of `window`, made when it has none; a host keeps the label it was made with.
    static OverlayPortalHost *install(QWidget &window, const QString &label = kMainLabel);
    // The host of the window of `widget`; null when none was installed.
    static OverlayPortalHost *of(const QWidget *widget);

    const QString &label() const { return m_label; }
    QWidget *window() const { return m_window; }

    // Shows `content` (taken) with its corner `contentCorner` on the corner `anchorCorner` of
    // `anchor`, moved by `offset`. Showing content again re-anchors it.
    void show(QWidget *content, QWidget *anchor, Qt::Corner anchorCorner = Qt::BottomLeftCorner,
              Qt::Corner contentCorner = Qt::TopLeftCorner, QPoint offset = {});
    // Takes the content away (deleted later); nothing for content it does not show.
    void remove(QWidget *content);
    // The content shown now, in order.
    QList<QWidget *> contents() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<QWidget> content;
        QPointer<QWidget> anchor;
        Qt::Corner anchorCorner;
        Qt::Corner contentCorner;
        QPoint offset;
    };

    OverlayPortalHost(QWidget &window, QString label);
    void watch(QWidget *anchor);
    void place(Entry &entry);
    void placeAll();

    QWidget *m_window;
    QString m_label;
    std::vector<Entry> m_entries;
};

} // namespace velmo
