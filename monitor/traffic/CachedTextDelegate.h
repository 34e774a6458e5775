// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCache>
#include <QStaticText>
#include <QString>
#include <QStyledItemDelegate>

// Paints a cell's text from a cache of laid-out texts. The traffic list grows by a few lines
// each tick and the whole of what shows is painted again; shaping the same texts anew each
// time cost the window more than the rest of the view. A text is shaped (and elided to its
// cell) once for its width and font and then drawn as it is, until the cache lets it go.
class CachedTextDelegate : public QStyledItemDelegate {
public:
    explicit CachedTextDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // How many texts were laid out so far (each was then drawn from the cache until it went).
    long Layouts() const { return m_layouts; }

protected:
    // Room left free at the left of a cell's text, for what a subclass draws there.
    virtual int Indent(const QModelIndex&) const { return 0; }

private:
    const QStaticText& Laid(const QString& text, const QStyleOptionViewItem& option,
                            int width) const;

    mutable QCache<QString, QStaticText> m_texts;
    mutable long m_layouts = 0;
};
