/*
 * Lays out and paints a Label's bands on any QPainter device, working in device pixels derived
 * from the device's logical DPI while reporting every element's rectangle in millimetres
 * (Rendered, Placed). Plain text is wrapped or elided, and rich text is wrapped word by word with
 * mixed weights. Barcodes are drawn from the bar and space runs of encodeBarcode, and marks and
 * logos come from a picture file or a drawn fallback. For paged reports, planPages first measures
 * all bands with painting off and groups them into pages under a repeated header, then
 * paintPlanned draws one page. paintPage and writeLabelPdf refuse labels whose barcodes do not
 * encode, and labelImage renders a raster that can be cropped.
 */
#include "labels/Render.h"

#include "labels/Symbols.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace wg::labels {

namespace {

// At 300 dpi, k = 300 / 25.4 ≈ 11.81 pixels per millimetre.
struct Metrics {
    double k = 1; // device pixels per millimetre
    QPaintDevice* device = nullptr;
};

// The size is clamped to at least 1 point. QFont(f, device) resolves the font for the device's
// resolution, so measurements match what is painted.
QFont fontOf(const Element& e, QPaintDevice* device, bool bold) {
    QFont f(e.family);
    f.setStyleHint(e.family.startsWith(QLatin1String("Courier")) ? QFont::Monospace : QFont::SansSerif);
    f.setPointSizeF(std::max(1.0, e.points));
    f.setBold(bold);
    // No ligatures: the printed text stays the characters it was made of (PDF text, archive search).
    f.setStyleStrategy(QFont::PreferNoShaping);
    return QFont(f, device);
}

// Greedy wrapping at blanks; a word wider than the line is cut between characters.
QStringList wrapToWidth(const QString& line, const QFontMetricsF& fm, double width) {
    // A line that fits, or any line when the width is not positive, is returned whole; an empty
    // line yields one empty line.
    if (width <= 0 || fm.horizontalAdvance(line) <= width) return {line};
    QStringList out;
    QString cur;
    // Cuts the longest leading pieces that fit into lines of their own and returns the fitting
    // remainder, which starts the next line.
    const auto flushLongWord = [&](QString word) {
        while (!word.isEmpty() && fm.horizontalAdvance(word) > width) {
            int n = static_cast<int>(word.size()) - 1;
            while (n > 1 && fm.horizontalAdvance(word.left(n)) > width)
                --n;
            out << word.left(n);
            word = word.mid(n);
        }
        return word;
    };
    // Splitting skips empty parts, so runs of blanks collapse into single spaces in the output.
    for (const QString& word : line.split(u' ', Qt::SkipEmptyParts)) {
        const QString candidate = cur.isEmpty() ? word : cur + u' ' + word;
        if (fm.horizontalAdvance(candidate) <= width) {
            cur = candidate;
            continue;
        }
        if (!cur.isEmpty()) out << cur;
        cur = flushLongWord(word);
    }
    // The result always has at least one line, even for a line of blanks only.
    if (!cur.isEmpty() || out.isEmpty()) out << cur;
    return out;
}

// A rich-text word: its text and weight, and whether a blank preceded it.
struct Word {
    QString text;
    bool bold = false;
    bool blankBefore = false;
};

// A word ends at a blank or at the end of a run. Two runs meeting with no blank give two words
// with blankBefore false, so a word split between bold and regular is drawn without a gap. A blank
// ending a run carries over to the next run's first word.
QList<Word> wordsOf(const QList<RichRun>& runs) {
    QList<Word> words;
    bool blank = false;
    for (const RichRun& r : runs) {
        QString cur;
        for (const QChar c : r.text) {
            if (c == u' ') {
                if (!cur.isEmpty()) {
                    words << Word{cur, r.bold, blank};
                    cur.clear();
                }
                blank = true;
            } else {
                cur += c;
            }
        }
        if (!cur.isEmpty()) {
            words << Word{cur, r.bold, blank};
            blank = false;
        }
    }
    return words;
}

struct RichLine {
    QList<Word> words;
};

QList<RichLine> wrapRich(const QList<Word>& words, const QFontMetricsF& regular, const QFontMetricsF& bold,
                         double width) {
    // Starts with one empty line. A word moves down only when the current line already holds a
    // word, so a word wider than the width sits alone on its line uncut. A width of 0 or less
    // never wraps.
    QList<RichLine> lines(1);
    double x = 0;
    for (const Word& w : words) {
        const QFontMetricsF& fm = w.bold ? bold : regular;
        const double space =
            (w.blankBefore && !lines.last().words.isEmpty()) ? regular.horizontalAdvance(u' ') : 0;
        const double adv = fm.horizontalAdvance(w.text);
        if (width > 0 && !lines.last().words.isEmpty() && x + space + adv > width) {
            lines.append(RichLine{});
            x = 0;
            Word first = w;
            // The first word of a new line drops its blank so the line has no leading space.
            first.blankBefore = false;
            lines.last().words << first;
            x = adv;
            continue;
        }
        lines.last().words << w;
        x += space + adv;
    }
    return lines;
}

// Example for a 200 px tall mark: pen 5 px, font 40 px, and three rows 50 px tall starting 25 px
// down, so the rows cover the middle three quarters of the oval.
void drawMark(QPainter& p, const QRectF& r, const Label& label) {
    p.save();
    p.setPen(QPen(Qt::black, std::max(1.0, r.height() / 40)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(4, int(r.height() / 5)));
    f.setBold(true);
    p.setFont(f);
    const QStringList lines = {label.markCountry, label.markNumber, label.markSuffix};
    const double h = r.height() / 4;
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(r.left(), r.top() + h * (i + 0.5), r.width(), h), Qt::AlignCenter, lines[i]);
    p.restore();
}

void drawLogo(QPainter& p, const QRectF& r, const Label& label) {
    p.save();
    p.setPen(QPen(Qt::black, std::max(1.0, r.height() / 40)));
    // The corner radius is an eighth of the height, and the text wraps inside a width inset by a
    // twentieth on each side.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 8, r.height() / 8);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(4, int(r.height() / 4)));
    f.setBold(true);
    p.setFont(f);
    p.drawText(r.adjusted(r.width() / 20, 0, -r.width() / 20, 0), Qt::AlignCenter | Qt::TextWordWrap,
               label.logoText);
    p.restore();
}

// Draws one element at (x, y) in device pixels; returns its rectangle and shown lines.
Placed drawElement(QPainter& p, const Label& label, const Element& e, double x, double y, const Metrics& m,
                   bool paint) {
    // With `paint` false nothing is drawn, but the rectangle and lines come out the same, which is
    // what planPages relies on.
    Placed out{e.name, {}, {}};
    const double k = m.k;
    const double w = e.width * k, h = e.height * k;
    QRectF rect(x, y, w, h);
    switch (e.kind) {
    case ElementKind::Text: {
        const QFont f = fontOf(e, m.device, e.bold);
        const QFontMetricsF fm(f, m.device);
        QStringList shown;
        for (const QString& line : e.lines) {
            // Growing text wraps. Fixed text has each line elided at the right to the width, and a
            // width of 0 leaves lines unbounded.
            if (e.grows)
                shown << wrapToWidth(line, fm, w);
            else
                shown << (w > 0 ? fm.elidedText(line, Qt::ElideRight, w) : line);
        }
        if (!e.grows && h > 0) {
            // Fixed text keeps only the lines that fit, at least one. Example: height 40 px,
            // spacing 13 px gives floor(3.087) = 3 lines; the 0.01 keeps an exact fit such as 39 /
            // 13 from rounding down to 2.
            const int fit = std::max(1, int(std::floor(h / fm.lineSpacing() + 0.01)));
            while (shown.size() > fit)
                shown.removeLast();
        }
        double textWidth = 0;
        for (const QString& s : shown)
            textWidth = std::max(textWidth, fm.horizontalAdvance(s));
        const double used = shown.size() * fm.lineSpacing();
        // A zero width takes the widest shown line. Growing text grows to all its lines, and fixed
        // text is at least one line tall.
        rect.setWidth(w > 0 ? w : textWidth);
        rect.setHeight(e.grows ? std::max(h, used) : std::max(h, shown.isEmpty() ? 0.0 : fm.lineSpacing()));
        if (paint) {
            p.setFont(f);
            p.setPen(Qt::black);
            // The first baseline sits one ascent below the element's top.
            double ly = y + fm.ascent();
            for (const QString& s : shown) {
                const double free = w > 0 ? w - fm.horizontalAdvance(s) : 0;
                // Alignment applies only within a set width, and a line still wider than the width
                // is clamped to the left edge.
                const double dx = e.align == Align::Right ? free : e.align == Align::Center ? free / 2 : 0;
                p.drawText(QPointF(x + std::max(0.0, dx), ly), s);
                ly += fm.lineSpacing();
            }
            if (e.frame) {
                p.save();
                // The frame pen is 0.2 mm, and at least 1 px.
                p.setPen(QPen(Qt::black, std::max(1.0, k * 0.2)));
                p.setBrush(Qt::NoBrush);
                p.drawRect(rect);
                p.restore();
            }
        }
        out.lines = shown;
        break;
    }
    case ElementKind::Rule: {
        // A rule is always drawn 0.2 mm thick at its top, and its rectangle is at least that tall.
        rect.setHeight(std::max(h, 0.2 * k));
        if (paint) p.fillRect(QRectF(x, y, w, 0.2 * k), Qt::black);
        break;
    }
    case ElementKind::RichText: {
        const QFont regular = fontOf(e, m.device, false), bold = fontOf(e, m.device, true);
        const QFontMetricsF fr(regular, m.device), fb(bold, m.device);
        const QList<RichLine> lines = wrapRich(wordsOf(e.runs), fr, fb, w);
        // The line height is the larger of the two fonts' spacings, so mixed lines never overlap.
        const double lh = std::max(fr.lineSpacing(), fb.lineSpacing());
        rect.setHeight(std::max(h, lines.size() * lh));
        double ly = y + std::max(fr.ascent(), fb.ascent());
        for (const RichLine& l : lines) {
            double lx = x;
            QString text;
            for (const Word& word : l.words) {
                // Spacing mirrors wrapRich: a blank adds a regular space only after the line's
                // first word.
                if (word.blankBefore && lx > x) lx += fr.horizontalAdvance(u' ');
                if (paint) {
                    p.setFont(word.bold ? bold : regular);
                    p.setPen(Qt::black);
                    p.drawText(QPointF(lx, ly), word.text);
                }
                lx += (word.bold ? fb : fr).horizontalAdvance(word.text);
                text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + word.text;
            }
            out.lines << text;
            ly += lh;
        }
        break;
    }
    case ElementKind::Barcode: {
        // Runs alternate bar and space, starting with a bar, each counting modules. Example: runs
        // {2,1,3} with 0.33 mm modules at 11.81 px/mm give a 7.8 px bar, a 3.9 px gap and an 11.7
        // px bar. A vertical code swaps axes, so the height becomes the bar length across.
        const BarcodePattern bp = encodeBarcode(e.symbology, e.data);
        const double module = e.moduleMm * k;
        const double length = bp.modules() * module;
        rect = e.vertical ? QRectF(x, y, h, length) : QRectF(x, y, length, h);
        if (paint && bp.ok()) {
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            // Antialiasing is off so bar edges stay hard.
            p.setRenderHint(QPainter::Antialiasing, false);
            double pos = 0;
            bool bar = true;
            for (int run : bp.runs) {
                if (bar) {
                    if (e.vertical)
                        p.drawRect(QRectF(x, y + pos, h, run * module));
                    else
                        p.drawRect(QRectF(x + pos, y, run * module, h));
                }
                pos += run * module;
                bar = !bar;
            }
            p.restore();
        }
        out.lines << e.data;
        break;
    }
    case ElementKind::Mark:
    case ElementKind::Logo: {
        if (paint) {
            // A picture file that loads is scaled into the rectangle; otherwise the mark or logo
            // is drawn from the label's own fields.
            const QImage img = e.picture.isEmpty() ? QImage() : QImage(e.picture);
            if (!img.isNull())
                p.drawImage(rect, img);
            else if (e.kind == ElementKind::Mark)
                drawMark(p, rect, label);
            else
                drawLogo(p, rect, label);
        }
        break;
    }
    }
    // x and y are page pixels including the left margin, so the millimetres are measured from the
    // page corner.
    out.mm = QRectF(rect.x() / k, rect.y() / k, rect.width() / k, rect.height() / k);
    return out;
}

} // namespace

// Returns the first placed element with that name, or null.
const Placed* Rendered::find(const QString& name) const {
    for (const Placed& p : placed)
        if (p.name == name) return &p;
    return nullptr;
}

// Searches only label.bands in order and not pageHeader; the first match wins.
const Element* findElement(const Label& label, const QString& name) {
    for (const Band& b : label.bands)
        for (const Element& e : b.elements)
            if (e.name == name) return &e;
    return nullptr;
}

// Returns the first barcode's encoding error, or empty when all encode; page header bands are not
// checked.
QString checkLabel(const Label& label) {
    for (const Band& b : label.bands)
        for (const Element& e : b.elements)
            if (e.kind == ElementKind::Barcode) {
                const BarcodePattern bp = encodeBarcode(e.symbology, e.data);
                if (!bp.ok()) return bp.error;
            }
    return {};
}

namespace {

Metrics metricsOf(QPainter& painter) {
    Metrics m;
    m.device = painter.device();
    // The horizontal logical DPI serves both axes.
    m.k = m.device->logicalDpiX() / 25.4;
    return m;
}

// Draws (or with `paint` false only measures) one band from `top` (device pixels); returns where
// the next band starts.
double drawBand(QPainter& painter, const Label& label, const Band& band, double top, const Metrics& m,
                bool paint, QList<Placed>* placed) {
    // A band ends at its set height or at its lowest element, whichever is lower.
    const double left = label.marginLeft * m.k;
    double bottom = top + band.height * m.k;
    QList<Placed> inBand;
    // Elements placed under another one go after it.
    QList<const Element*> order;
    // Unanchored elements go first, so an anchored element sees all of them plus the anchored ones
    // before it. If several placed elements share the anchor's name, the last one wins; with no
    // match, the element keeps its own top.
    for (const Element& e : band.elements)
        if (e.below.isEmpty()) order << &e;
    for (const Element& e : band.elements)
        if (!e.below.isEmpty()) order << &e;
    for (const Element* e : order) {
        double y = top + e->top * m.k;
        if (!e->below.isEmpty()) {
            for (const Placed& pl : inBand)
                if (pl.name == e->below) y = (pl.mm.bottom() + e->gapMm) * m.k;
        }
        const Placed pl = drawElement(painter, label, *e, left + e->left * m.k, y, m, paint);
        inBand << pl;
        bottom = std::max(bottom, pl.mm.bottom() * m.k);
    }
    if (placed) *placed << inBand;
    return bottom;
}

// The page header of a report with its page number.
QList<Band> headerOf(const Label& label, int page) {
    // kPageNumber becomes the 1-based page number, so page index 0 prints "1".
    QList<Band> bands = label.pageHeader;
    for (Band& b : bands)
        for (Element& e : b.elements)
            for (QString& line : e.lines)
                line.replace(kPageNumber, QString::number(page + 1));
    return bands;
}

// The bands of each page: a report's bands in order, a new page when the next band (with the one
// it keeps with) does not fit above the bottom margin; a label is one page of all its bands.
QList<QList<int>> planPages(QPainter& painter, const Label& label, const Metrics& m) {
    QList<int> all;
    for (int i = 0; i < label.bands.size(); ++i)
        all << i;
    // A label that is not paged is one page of all its bands, however tall.
    if (!label.paged) return {all};
    double headerBottom = label.marginTop * m.k;
    // The header is measured once with page 1's number; every page's header is assumed to be as
    // tall.
    for (const Band& b : headerOf(label, 0))
        headerBottom = drawBand(painter, label, b, headerBottom, m, false, nullptr);
    const double pageBottom = (label.pageMm.height() - label.marginBottom) * m.k;
    QList<double> heights;
    for (const Band& b : label.bands)
        heights << drawBand(painter, label, b, 0, m, false, nullptr);
    QList<QList<int>> pages(1);
    double top = headerBottom;
    for (int i = 0; i < label.bands.size(); ++i) {
        double need = heights[i];
        // A band chained by keepWithNext must fit with all the bands it keeps with. Example: bands
        // 3 (keepWithNext), 4 (keepWithNext) and 5 need heights 3 + 4 + 5 free before band 3
        // starts.
        for (int j = i; j + 1 < label.bands.size() && label.bands[j].keepWithNext; ++j)
            need += heights[j + 1];
        // A page is never left empty, so a band taller than the space goes alone on a fresh page
        // and overflows it.
        if (top + need > pageBottom && !pages.last().isEmpty()) {
            pages.append(QList<int>{});
            top = headerBottom;
        }
        pages.last() << i;
        // Only the band's own height is added; the kept bands are counted again when their turn
        // comes.
        top += heights[i];
    }
    return pages;
}

Rendered paintPlanned(QPainter& painter, const Label& label, const QList<QList<int>>& pages, int page) {
    const Metrics m = metricsOf(painter);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    Rendered r;
    r.pages = int(pages.size());
    double top = label.marginTop * m.k;
    if (label.paged)
        for (const Band& b : headerOf(label, page))
            top = drawBand(painter, label, b, top, m, true, &r.placed);
    // An out-of-range page gives an empty list, so only the header is drawn.
    for (int i : pages.value(page))
        top = drawBand(painter, label, label.bands[i], top, m, true, &r.placed);
    for (Placed& p : r.placed) {
        p.page = page;
        // contentMm joins only rectangles with area; empty text and zero-size elements do not
        // widen it.
        if (p.mm.width() > 0 && p.mm.height() > 0) r.contentMm = r.contentMm.united(p.mm);
    }
    return r;
}

} // namespace

Rendered paintLabel(QPainter& painter, const Label& label, int page) {
    const Metrics m = metricsOf(painter);
    // Plans the pages again on every call; callers drawing many pages use the same plan through
    // paintPage.
    return paintPlanned(painter, label, planPages(painter, label, m), page);
}

bool paintPage(QPagedPaintDevice& device, const Label& label, QString* error, Rendered* out) {
    const QString bad = checkLabel(label);
    if (!bad.isEmpty()) {
        if (error) *error = bad;
        return false;
    }
    // The page is exactly the layout's size with zero device margins; label margins are applied by
    // drawBand.
    device.setPageSize(QPageSize(label.pageMm, QPageSize::Millimeter, label.layout, QPageSize::ExactMatch));
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error) *error = QStringLiteral("Nie można rozpocząć wydruku etykiety");
        return false;
    }
    const QList<QList<int>> pages = planPages(painter, label, metricsOf(painter));
    Rendered all;
    // At least one copy is drawn even when copies is 0, and each copy repeats all pages. Only the
    // first copy fills the returned Rendered.
    for (int copy = 0; copy < std::max(1, label.copies); ++copy) {
        for (int page = 0; page < pages.size(); ++page) {
            if (copy > 0 || page > 0) device.newPage();
            const Rendered r = paintPlanned(painter, label, pages, page);
            if (copy == 0) {
                all.placed << r.placed;
                all.contentMm = all.contentMm.united(r.contentMm);
            }
        }
    }
    all.pages = int(pages.size());
    if (out) *out = all;
    // The result is whether the painter closed the device without error.
    return painter.end();
}

bool writeLabelPdf(const Label& label, const QString& path, QString* error) {
    const QString bad = checkLabel(label);
    if (!bad.isEmpty()) {
        if (error) *error = bad;
        return false;
    }
    QPdfWriter pdf(path);
    // At 1200 dpi, k ≈ 47.24 pixels per millimetre.
    pdf.setResolution(1200);
    pdf.setCreator(QStringLiteral("Wagorinal"));
    pdf.setTitle(label.layout);
    if (!paintPage(pdf, label, error)) return false;
    // Success also requires that the file exists after painting.
    if (!QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral("Nie można zapisać pliku %1").arg(path);
        return false;
    }
    return true;
}

QImage labelImage(const Label& label, int dpi, bool crop, Rendered* out) {
    const double k = dpi / 25.4;
    QImage img(int(std::ceil(label.pageMm.width() * k)), int(std::ceil(label.pageMm.height() * k)),
               QImage::Format_RGB32);
    // Example: 300 dpi is 300 / 0.0254 ≈ 11811 dots per metre, stored so the image keeps its
    // resolution.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    Rendered r;
    {
        QPainter painter(&img);
        r = paintLabel(painter, label);
    }
    if (out) *out = r;
    if (!crop || r.contentMm.isEmpty()) return img;
    // The crop keeps 4 mm around the drawn content, clipped to the image; with nothing drawn, the
    // whole page is returned.
    const QRectF area = r.contentMm.adjusted(-4, -4, 4, 4);
    const QRect px(int(area.x() * k), int(area.y() * k), int(area.width() * k), int(area.height() * k));
    return img.copy(px.intersected(img.rect()));
}

} // namespace wg::labels
