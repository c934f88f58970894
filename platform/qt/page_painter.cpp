#include "platform/qt/internal/page_painter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QSvgRenderer>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <string>
#include <unordered_map>

#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/fonts.h"
#include "resources/resources.h"

namespace rt::qt {
namespace {

QColor colorOf(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
}

QRectF rectOf(const PageRect& r) {
    return QRectF(r.x, r.y, r.width, r.height);
}

// A pen of `thickness` thousandths of an inch; 0 is the device's thinnest line.
QPen penOf(std::uint32_t color, int thickness) {
    if (color == kNoColor) return Qt::NoPen;
    QPen pen(colorOf(color));
    pen.setWidthF(thickness);
    pen.setCosmetic(thickness == 0);
    return pen;
}

int alignmentOf(Align align) {
    switch (align) {
        case Align::Right:
            return Qt::AlignRight;
        case Align::Center:
            return Qt::AlignHCenter;
        case Align::Left:
            break;
    }
    return Qt::AlignLeft;
}

// The texts of a page as they are drawn one after the other: a run of texts in one font sets
// the font once, and a text is cut at its clip box only where it would cross it; one that fits
// is drawn as it is. A text the quick answer is not sure of is laid out once, for its measure
// and its drawing both.
class TextRun {
public:
    // A PDF keeps the clip as a path and the text as outlines, so a text inside its clip box is
    // untouched by it to the last fraction; on a screen or picture the clip's edge falls within
    // a pixel, whose smoothing a text beside it could change, so there a text keeps a pixel
    // away from the edges to be drawn the same without its clip.
    explicit TextRun(QPainter& painter) : painter_(painter) {
        const QPaintEngine* engine = painter.paintEngine();
        if (engine && engine->type() == QPaintEngine::Pdf) return;
        const QTransform& t = painter.transform();
        const double scale = std::min(std::abs(t.m11()), std::abs(t.m22()));
        spare_ = scale > 0 ? 1.0 / scale : 1.0;
    }

    void draw(const PageItem& item) {
        if (item.clip.width <= 0 || item.clip.height <= 0) return;
        useFont(item);
        const QString text = QString::fromUtf8(item.text.data(), qsizetype(item.text.size()));
        const QRectF box = rectOf(item.box);
        painter_.setPen(colorOf(item.color));
        // A text reads in its own direction, the one its first letter writes in ("דוד כהן" from
        // the right, "Cohen, דוד" from the left with its Hebrew word from the right), and stands
        // where the report's alignment puts it in its box whatever its direction or the
        // desktop's: left is the box's left.
        const bool rightToLeft = text.isRightToLeft();
        // A QString drawn this way is plain text: no markup, no mnemonics. A text with a control
        // character in it is laid out otherwise (one line, whitespace as spaces): it is cut.
        const int flags = alignmentOf(item.align) | Qt::AlignAbsolute | Qt::AlignTop |
                          Qt::TextSingleLine | Qt::TextDontClip |
                          (rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
        const bool plainText = plain(text);
        if (plainText && surelyFits(item, text, box)) {
            painter_.drawText(box, flags, text);
            return;
        }
        if (!plainText) {
            painter_.save();
            painter_.setClipRect(rectOf(item.clip), Qt::IntersectClip);
            painter_.drawText(box, flags, text);
            painter_.restore();
            return;
        }
        // Laid out once, to be measured and drawn: the line as the painter lays a text of one
        // line, placed where it places it, at the top of the box and where the alignment puts
        // the line's advance. A text whose ink lies inside its clip box, keeping `spare_` from
        // its edges, is drawn as it is.
        QTextLayout layout(text, painter_.font(), painter_.device());
        QTextOption option;
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(kOneLine);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        double start = box.left();
        if (item.align != Align::Left) {
            const double room = box.width() - line.horizontalAdvance();
            start += item.align == Align::Right ? room : room / 2;
        }
        // On the report face's baseline, where its own letters stand, whatever face draws the
        // text: a line of Arabic or Chinese drawn from a taller face than the report's is not
        // pushed down in its box (and cut at the bottom of a row of the report face's height).
        const QPointF origin(start, box.top() + font_->metrics.ascent() - line.ascent());
        const QRectF ink = inkOf(line).translated(origin);
        if (ink.isNull() ||
            rectOf(item.clip).adjusted(spare_, spare_, -spare_, -spare_).contains(ink)) {
            layout.draw(&painter_, origin);
            return;
        }
        painter_.save();
        painter_.setClipRect(rectOf(item.clip), Qt::IntersectClip);
        layout.draw(&painter_, origin);
        painter_.restore();
    }

    // Whether the quick answer says the text item lies inside its clip box.
    bool judgedInside(const PageItem& item) {
        useFont(item);
        return surelyFits(item, QString::fromUtf8(item.text.data(), qsizetype(item.text.size())),
                          rectOf(item.box));
    }

private:
    void useFont(const PageItem& item) {
        if (font_ && font_->points == item.points && font_->bold == item.bold &&
            font_->italic == item.italic && font_->face == item.face)
            return;
        font_ = &laidFont(item);
        painter_.setFont(font_->font);
    }

    // How far a character alone reaches: its advance; how far its ink reaches left of its start
    // and right of its advance; its ink's top and bottom from the baseline; and the ascent of
    // the line it stands on alone, which is more than the font's when a fallback face draws it.
    struct Reach {
        double advance = 0, left = 0, right = 0, top = 0, bottom = 0, ascent = 0;
        bool sure = false;  // whether a text of such characters can be judged by their reach
    };

    // The fonts pages have been drawn in, each resolved and measured once: a report has few.
    // The first 256 characters are measured at once, any other the first time a text has it
    // (a report uses few).
    struct LaidFont {
        std::string face;
        int points;
        bool bold;
        bool italic;
        QFont font;
        QFontMetricsF metrics;
        std::array<Reach, 256> first{};
        std::unordered_map<char32_t, Reach> more;

        const Reach& reach(char32_t c) {
            if (c < first.size()) return first[c];
            auto known = more.find(c);
            if (known == more.end()) known = more.emplace(c, measure(c)).first;
            return known->second;
        }
        Reach measure(char32_t c) const {
            Reach r;
            r.sure = judgedAlone(c);
            if (!r.sure) return r;
            const QString ch = QString::fromUcs4(&c, 1);
            QTextLayout alone(ch, font);
            alone.beginLayout();
            QTextLine line = alone.createLine();
            line.setLineWidth(kOneLine);
            alone.endLayout();
            r.advance = line.horizontalAdvance();
            r.ascent = line.ascent();
            const QRectF ink = inkOf(line);
            if (ink.isEmpty()) return r;
            r.left = std::max(0.0, -ink.left());
            r.right = std::max(0.0, ink.right() - r.advance);
            r.top = ink.top() - line.ascent();
            r.bottom = ink.bottom() - line.ascent();
            return r;
        }
    };
    // Whether a text's characters, each measured alone, bound what the text draws: so for the
    // alphabets and ideographs named below and the signs common to all scripts (a space or a
    // digit among ideographs is drawn in their face: the quarter em each character is allowed
    // covers the difference). Not so for a mark, which sits on the letter before it and higher
    // on a capital; a right-to-left, joining or shaping script (Hebrew, Arabic, the Indic
    // scripts, Thai), whose letters take other forms and places together; a format character;
    // conjoining Hangul jamo; a symbol that may be drawn as an emoji; a character no version of
    // Unicode the toolkit knows assigns.
    static bool judgedAlone(char32_t c) {
        switch (QChar::category(c)) {
            case QChar::Mark_NonSpacing:
            case QChar::Mark_SpacingCombining:
            case QChar::Mark_Enclosing:
            case QChar::Other_Control:
            case QChar::Other_Format:
            case QChar::Other_Surrogate:
            case QChar::Other_NotAssigned:
                return false;
            case QChar::Symbol_Other:
                if (c >= 0x2000) return false;
                break;
            default:
                break;
        }
        if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) ||
            (c >= 0xD7B0 && c <= 0xD7FF))
            return false;
        switch (QChar::script(c)) {
            case QChar::Script_Common:
            case QChar::Script_Latin:
            case QChar::Script_Greek:
            case QChar::Script_Cyrillic:
            case QChar::Script_Armenian:
            case QChar::Script_Georgian:
            case QChar::Script_Han:
            case QChar::Script_Hiragana:
            case QChar::Script_Katakana:
            case QChar::Script_Hangul:
            case QChar::Script_Bopomofo:
                return true;
            default:
                return false;
        }
    }
    static LaidFont& laidFont(const PageItem& item) {
        // The GUI thread's; entries never move. Never destroyed: fonts outlive the toolkit's
        // own font caches at exit otherwise.
        static std::deque<LaidFont>& fonts = *new std::deque<LaidFont>;
        for (LaidFont& f : fonts)
            if (f.points == item.points && f.bold == item.bold && f.italic == item.italic &&
                f.face == item.face)
                return f;
        if (fonts.size() == kFontsKept) fonts.pop_front();
        // The page names its face in UTF-8, the report in the program's own text.
        QFont font =
            pageFont(fromQString(QString::fromUtf8(item.face.data(), qsizetype(item.face.size()))),
                     item.points, item.bold, item.italic);
        const QFontMetricsF metrics(font);
        fonts.push_back(
            {item.face, item.points, item.bold, item.italic, std::move(font), metrics, {}, {}});
        LaidFont& f = fonts.back();
        for (char32_t c = 0x20; c < f.first.size(); ++c) f.first[c] = f.measure(c);
        return f;
    }
    static constexpr std::size_t kFontsKept = 32;
    // As wide as no line of a page is, so a text is never broken.
    static constexpr double kOneLine = 0x01000000;

    static bool plain(const QString& text) {
        for (const QChar ch : text)
            if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) return false;
        return true;
    }

    // What the glyphs of a laid line cover, from the line's origin: each glyph's own bounds
    // where the line places it.
    static QRectF inkOf(const QTextLine& line) {
        QRectF ink;
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
                const QRectF glyph = font.boundingRect(glyphs[i]).translated(positions[i]);
                if (!glyph.isEmpty()) ink = ink.isNull() ? glyph : ink.united(glyph);
            }
        }
        return ink;
    }

    // The quick answer for most texts, from the bounds of its characters taken alone: the
    // text's advance is at most theirs added up with a quarter of an em to each for kerning,
    // and its ink reaches no further beyond that than the furthest-reaching of them, from the
    // report face's baseline. A character that cannot be judged alone makes the answer no, and
    // the text is laid out. `text` is the item's.
    bool surelyFits(const PageItem& item, const QString& text, const QRectF& box) const {
        LaidFont& f = *font_;
        const double kerning = 0.25 * f.font.pixelSize();
        double most = 0, left = 0, right = 0, top = 0, bottom = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            }
            const Reach& r = f.reach(c);
            // A character of a taller face than the report's would lower the line the painter
            // lays: such a text is laid out, to stand on the report face's baseline.
            if (!r.sure || r.ascent > f.metrics.ascent() + 0.01) return false;
            most += r.advance + kerning;
            left = std::max(left, r.left);
            right = std::max(right, r.right);
            top = std::min(top, r.top);
            bottom = std::max(bottom, r.bottom);
        }
        double start = box.left(), end = box.left() + most;  // of the advance, at the most
        if (item.align == Align::Right) {
            start = box.right() - most;
            end = box.right();
        } else if (item.align == Align::Center) {
            start = box.center().x() - most / 2;
            end = box.center().x() + most / 2;
        }
        const double baseline = box.top() + f.metrics.ascent();
        const QRectF reach(QPointF(start - left, baseline + top),
                           QPointF(end + right, baseline + bottom));
        return rectOf(item.clip).adjusted(spare_, spare_, -spare_, -spare_).contains(reach);
    }

    QPainter& painter_;
    double spare_ = 0;  // page units
    LaidFont* font_ = nullptr;
};

// The program's pictures are few and fixed: the last one drawn is kept parsed, as every page of a
// report draws the same one.
void drawImage(QPainter& painter, const PageItem& item) {
    static QString lastPath;
    static QSvgRenderer* last = nullptr;  // kept for the life of the process
    const QString path = QString::fromStdString(res::imagePath(item.text));
    if (path.isEmpty()) return;
    if (!last || path != lastPath) {
        if (!QFile::exists(path)) return;
        if (!last) last = new QSvgRenderer;
        if (!last->load(path)) {
            lastPath.clear();
            return;
        }
        lastPath = path;
    }
    if (last->isValid()) last->render(&painter, rectOf(item.box));
}

// Whether `target` covers a whole sheet of a PDF: the sheet's edge cuts what crosses it as a
// clip would, and a clip the file does not need is written out again after every change of
// state that follows it.
bool fillsPdfSheet(QPainter& painter, const QRectF& target) {
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = painter.device();
    if (!engine || engine->type() != QPaintEngine::Pdf || !device) return false;
    const QRectF sheet =
        painter.transform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    return target.adjusted(-1, -1, 1, 1).contains(sheet);
}

}  // namespace

void paintPage(QPainter& painter, const PageFile& page, const QRectF& target) {
    if (page.width <= 0 || page.height <= 0 || target.isEmpty()) return;
    const bool clip = !fillsPdfSheet(painter, target);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(target.topLeft());
    painter.scale(target.width() / page.width, target.height() / page.height);
    if (clip) painter.setClipRect(QRectF(0, 0, page.width, page.height), Qt::IntersectClip);
    TextRun texts(painter);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
            case PageItem::Kind::Text:
                texts.draw(item);
                break;
            case PageItem::Kind::Line:
                painter.setPen(penOf(item.color, item.thickness));
                painter.drawLine(
                    QPointF(item.box.x, item.box.y),
                    QPointF(item.box.x + item.box.width, item.box.y + item.box.height));
                break;
            case PageItem::Kind::Box:
                painter.setPen(penOf(item.color, item.thickness));
                painter.setBrush(item.fill == kNoColor ? QBrush(Qt::NoBrush)
                                                       : QBrush(colorOf(item.fill)));
                painter.drawRect(rectOf(item.box));
                break;
            case PageItem::Kind::Image:
                drawImage(painter, item);
                break;
        }
    }
    painter.restore();
}

bool surelyInsideClip(QPainter& painter, const PageItem& text) {
    return TextRun(painter).judgedInside(text);
}

QImage renderPage(const PageFile& page, int widthPx, int heightPx) {
    QImage image(std::max(1, widthPx), std::max(1, heightPx), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, QRectF(0, 0, image.width(), image.height()));
    painter.end();
    return image;
}

}  // namespace rt::qt
