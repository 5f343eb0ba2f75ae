/*
 * Builds, animates and hides the splash and about window, and connects it to the start-up, main
 * window and dialog hooks. A real showing runs showEvent, which calls BuildPanel to collect the
 * text lines, lay out the window and draw the lines into one bitmap. FadeTick then moves FPos
 * towards 0 and FAlpha towards 255, and paintEvent draws the bitmap at the offset FPos gives.
 * FSplashMode selects greeting or about text, while FRestyling and FHidingAsApplication tell the
 * show and hide handlers why they were called. The hooks find the window through frmSplash at the
 * time of the call, so they do nothing once it is gone.
 */
#include "shell/Splash.h"

#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/ProductInfo.h"
#include "foundation/Utils.h"
#include "foundation/Version.h"
#include "foundation/regutils.h"
#include "shell/ExitWindow.h"
#include "shell/Main.h"
#include "shell/Startup.h"
#include "shell/UpdateCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTime>
#include <QTimer>

QPointer<TfrmSplash> frmSplash;

namespace {

constexpr uint32_t kPanelColour = 16053492; // F4F4F4
constexpr uint32_t kGreetingColour = 8421504;
constexpr uint32_t kUnicodeColour = 8421376;
// The height serves the constructor's first resize; BuildPanel replaces it with one that fits the
// picture and text.
constexpr int kClientWidth = 333, kClientHeight = 476;

// Red is in the lowest byte, the reverse of the usual RGB notation: 0x00306CD0 becomes red 208,
// green 108, blue 48.
QColor splashColour(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// These brands get a title without the company name, and a coloured strip on the lower edge of the
// frame.
bool clientBrand()
{
    const TOEMVersion b = CurrentOEMVersion();
    return b == oemTormaque || b == oemVandrel || b == oemQuessor;
}

uint32_t brandColour()
{
    switch (CurrentOEMVersion()) {
    case oemTormaque: return 0x00306CD0;
    case oemVandrel: return 0x00A05020;
    case oemQuessor: return 0x002A8A2A;
    default: return 0x00904010;
    }
}

QString brandTagline()
{
    switch (CurrentOEMVersion()) {
    case oemQz:
    case oemQzLaser: return QStringLiteral("Labels for every cable, panel and rack");
    case oemTormaque: return QStringLiteral("Identification made simple");
    case oemVandrel: return QStringLiteral("Labelling for professionals");
    // An empty tagline makes BuildLines leave out both the tagline and the spacer after it.
    default: return QString();
    }
}

QFont lineFont(int size, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    // Converts points to pixels; adding 36, half of 72, rounds to the nearest. Size 8 at 96 pixels
    // per inch gives (768 + 36) / 72 = 11. The minimum of 1 is there because Qt rejects a pixel
    // size of 0.
    f.setPixelSize(std::max(1, (size * ScreenPixelsPerInch() + 36) / 72));
    f.setBold(bold);
    return f;
}

// A spacer's Size counts as plain pixels, while a text line's Size is in points. Text lines take
// the bold font's height even when they hold regular text alone, which matches the bold ascent
// BuildPanel uses for the baseline.
int lineHeight(const TInfoData& d)
{
    if (d.Text1.isEmpty() && d.Text2.isEmpty())
        return d.Size;
    return QFontMetrics(lineFont(d.Size, true)).height();
}

int lineWidth(const TInfoData& d)
{
    return QFontMetrics(lineFont(d.Size, false)).horizontalAdvance(d.Text1) +
           QFontMetrics(lineFont(d.Size, true)).horizontalAdvance(d.Text2);
}

// The built-in product picture: the product's name on the brand's colour.
QImage builtInProductPicture()
{
    QImage img(600, 200, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the corners outside the rounded rectangle must stay
    // see-through.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 200);
    g.setColorAt(0, splashColour(brandColour()).lighter(150));
    g.setColorAt(1, splashColour(brandColour()));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 600, 200), 30, 30);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(64);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 600, 200), Qt::AlignCenter | Qt::TextWordWrap, ProductInfo().ProductTitle);
    return img;
}

} // namespace

QString SplashGreeting(int hour)
{
    if (hour <= 11)
        return QStringLiteral("Good morning");
    if (hour <= 18)
        return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

namespace {

// Start counts from the beginning of the whole text, not of its line, so AddInfoText can map a
// segment back to its two source strings. Length does not include the hyphen.
struct TWrapSegment {
    qsizetype Start, Length;
    bool Hyphen; // a word cut here
};

// Splits at "\r\n" first, then cuts each piece to the limit. With a limit of 8, "one two three"
// gives "one two" and "three", and the blank at the cut is dropped. A limit below 2 turns cutting
// off, since a cut must leave room for one letter and the hyphen.
std::vector<TWrapSegment> wrapSegments(const QString& text, int charsPerLine)
{
    std::vector<TWrapSegment> out;
    qsizetype lineStart = 0;
    // The comparison includes the end position, so empty text yields one empty segment and a
    // closing "\r\n" yields a last empty one.
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(QStringLiteral("\r\n"), lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        qsizetype pos = lineStart;
        while (charsPerLine >= 2 && lineEnd - pos > charsPerLine) {
            // The search starts one place past a full line, so a word that exactly fills the line
            // stays whole when a blank follows it. A blank at or before pos is refused, because
            // taking it would not move pos forward.
            const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), pos + charsPerLine);
            if (blank > pos) {
                out.push_back({pos, blank - pos, false});
                pos = blank + 1;
            } else {
                // One letter fewer than the limit leaves room for the hyphen: with a limit of 5,
                // "abcdefgh" becomes "abcd-" and "efgh".
                out.push_back({pos, charsPerLine - 1, true});
                pos += charsPerLine - 1;
            }
        }
        out.push_back({pos, lineEnd - pos, false});
        lineStart = lineEnd + 2;
    }
    return out;
}

} // namespace

QString WrapSplashText(const QString& text, int charsPerLine)
{
    QStringList lines;
    for (const TWrapSegment& s : wrapSegments(text, charsPerLine))
        lines << text.mid(s.Start, s.Length) + (s.Hyphen ? QStringLiteral("-") : QString());
    return lines.join(QStringLiteral("\r\n"));
}

// A one-digit day is padded with an extra blank in __DATE__; simplified() reduces it to one so
// that the single format string matches. The C locale keeps the month names English on every
// system.
QString ReleaseDateText()
{
    // __DATE__ is "Mmm dd yyyy" in the C locale.
    const QDate d = QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    return d.isValid() ? QLocale::c().toString(d, QStringLiteral("d MMMM yyyy")) : QString::fromLatin1(__DATE__);
}

TfrmSplash::TfrmSplash(QWidget* parent, bool runSession)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The window starts fully transparent, and FadeTick raises the opacity once a showing has
    // built the panel.
    setWindowOpacity(0);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    resize(ScaleForDpi(kClientWidth), ScaleForDpi(kClientHeight));
    tmrFadeIn = new QTimer(this);
    tmrFadeIn->setInterval(1);
    // Single shot: FadeTick starts the timer again itself, so ticks cannot pile up behind a slow
    // repaint.
    tmrFadeIn->setSingleShot(true);
    connect(tmrFadeIn, &QTimer::timeout, this, [this] { FadeTick(); });
    // FormCreate.
    FSplashMode = true;
    FAlignment = 2;
    if (runSession)
        InitSession();
    // The text reads ProductInfo(), so this comes after the session set-up that loads it.
    LogAndShowError(0, QStringLiteral("Open ") + ProductInfo().ProductTitle + QStringLiteral(" v") +
                           TVersionNumber().GetVersionMessage(), false);
}

TfrmSplash::~TfrmSplash()
{
    qApp->removeEventFilter(this);
}

void TfrmSplash::InitSession()
{
    InitGlobalDefaults();
    LoadProductInfo();
    if (CurrentOEMVersion() == oemQuessor)
        MigrateDistributorSettings();
}

// BuildLines calls this on an empty list and sums the heights of whatever it added into FOffs. An
// override may therefore add other lines, and they will scroll out of the box in the same way.
void TfrmSplash::ShowGreeting()
{
    AddInfoText(QString(), SplashGreeting(QTime::currentTime().hour()), FAlignment, kGreetingColour, 12);
    AddInfoText(QString(), QStringLiteral("Welcome to"), FAlignment, kGreetingColour, 10);
}

void TfrmSplash::ShowAbout()
{
    // Cleared before show(), because showEvent builds the lines and installs the event filter
    // according to this mode.
    FSplashMode = false;
    show();
    raise();
    activateWindow();
}

namespace {

// Changing the stay-on-top flag hides a window; it comes back as it was.
void restyleSplash(QWidget& w, bool& restyling, bool onTop)
{
    const bool visible = w.isVisible();
    // While this is set, showEvent and hideEvent skip their own work, so the scroll, the mode and
    // FClosing survive the hide and re-show. It also keeps setVisible from putting back the flag
    // that ToBack has just removed.
    restyling = true;
    w.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        w.show();
    restyling = false;
}

} // namespace

void TfrmSplash::ToBack()
{
    restyleSplash(*this, FRestyling, false);
    lower();
    QCoreApplication::processEvents();
}

void TfrmSplash::ToFront()
{
    restyleSplash(*this, FRestyling, true);
    raise();
    QCoreApplication::processEvents();
}

void TfrmSplash::setVisible(bool visible)
{
    // Every showing is on top (the flag can only change while hidden).
    if (visible && !FRestyling && !isVisible())
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QWidget::setVisible(visible);
}

// A window that is hidden or closing counts as complete, so a waiting caller is released when the
// user clicks the splash away. The opacity is not looked at; the end of the scroll decides.
bool TfrmSplash::GetComplete() const
{
    return !isVisible() || FClosing || FPos == 0;
}

void TfrmSplash::HideComplete()
{
    // The loop depends on the events it delivers: the timer ticks that bring FPos down to 0 arrive
    // here.
    while (!GetComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    HideAsApplication();
}

// hide() calls hideEvent before it returns, so the flag needs to stand just for this call. It
// keeps hideEvent from marking the window as closing.
void TfrmSplash::HideAsApplication()
{
    FHidingAsApplication = true;
    hide();
    FHidingAsApplication = false;
}

// The pointer leads into FTextData and is valid until lines are next added or rebuilt. An index
// out of range gives nullptr.
const TInfoData* TfrmSplash::GetText(int index) const
{
    return index >= 0 && index < LineCount() ? &FTextData[size_t(index)] : nullptr;
}

// Changes the stored line but not the bitmap already drawn from it, and the next showing rebuilds
// the list. An index out of range is ignored.
void TfrmSplash::SetText(int index, const TInfoData& line)
{
    if (index >= 0 && index < LineCount())
        FTextData[size_t(index)] = line;
}

void TfrmSplash::AddInfoText(const QString& text1, const QString& text2, int alignment, uint32_t colour, int size)
{
    TInfoData whole{text1, text2, alignment, colour, size};
    // Before the first layout FAboutRect has no width, so the share of the client width that
    // BuildPanel starts with is used.
    const int width = FAboutRect.width() > 0 ? FAboutRect.width() : ScaleForDpi(kClientWidth) * 68 / 100;
    const QString all = text1 + text2;
    const int measured = lineWidth(whole);
    if (all.isEmpty() || (measured <= width && !all.contains(QStringLiteral("\r\n")))) {
        FTextData.push_back(whole);
        // Spacers leave here too, so they are never wrapped.
        return;
    }
    // Characters per line from the text's average character width.
    const int perLine = measured > width ? std::max(2, int(qint64(all.size()) * width / std::max(1, measured))) : int(all.size());
    // Each line keeps the parts of Text1 and Text2 it came from.
    for (const TWrapSegment& seg : wrapSegments(all, perLine)) {
        TInfoData d{QString(), QString(), alignment, colour, size};
        // Counts how many of the segment's characters belong to Text1. With a Text1 of 10
        // characters, a segment at 6 of length 9 takes 4 from Text1 and 5 from Text2. The clamp
        // gives 0 for a segment wholly in Text2 and the full length for one wholly in Text1.
        const qsizetype split = std::clamp(text1.size() - seg.Start, qsizetype(0), seg.Length);
        d.Text1 = all.mid(seg.Start, split);
        d.Text2 = all.mid(seg.Start + split, seg.Length - split);
        // The hyphen joins the part that ends the line, so it is drawn in the same weight as the
        // word it cuts.
        if (seg.Hyphen)
            (d.Text2.isEmpty() ? d.Text1 : d.Text2) += QLatin1Char('-');
        FTextData.push_back(d);
    }
}

// BuildPanel may call this twice for one showing, so the list and FOffs start afresh. FOffs is the
// height of the greeting, and stays 0 for the about box, which has none.
void TfrmSplash::BuildLines()
{
    FTextData.clear();
    const bool client = clientBrand();
    const TProductInfo& info = ProductInfo();
    FOffs = 0;
    if (FSplashMode) {
        ShowGreeting();
        for (const TInfoData& d : FTextData)
            FOffs += lineHeight(d);
    }
    const QString title = client ? info.ApplicationTitle + QStringLiteral(" Software")
                                 : info.CompanyShortName + QLatin1Char(' ') + info.ApplicationTitle;
    AddInfoText(QString(), title, FAlignment, brandColour(), FSplashMode ? 16 : 12);
    const QString tagline = brandTagline();
    if (!tagline.isEmpty()) {
        AddInfoText(tagline, QString(), FAlignment, 0, 8);
        AddInfoText(QString(), QString(), FAlignment, 0, 6);
    }
    AddInfoText(info.ProductTitle + QStringLiteral(" v") + TVersionNumber().GetVersionMessage(), QString(), FAlignment,
                0, 9);
    AddInfoText(QStringLiteral("Released: "), ReleaseDateText(), FAlignment, 0, 8);
    AddInfoText(QString(), QString(), FAlignment, 0, 2);
    AddInfoText(QString(), QStringLiteral("Unicode compatible"), FAlignment, kUnicodeColour, 8);
    AddInfoText(QString(), QString(), FAlignment, 0, 2);
    AddInfoText(QString(), info.Company, FAlignment, 0, 9);
    if (!FSplashMode) {
        // "No Data" is treated like an empty entry, here and for the legal notice.
        if (!info.SupportEmail.isEmpty() && info.SupportEmail != QLatin1String("No Data"))
            AddInfoText(info.SupportEmail, QString(), FAlignment, 0, 9);
        AddInfoText(QString(), QString(), FAlignment, 0, 4);
        AddInfoText(info.ProductTitle + QStringLiteral(" is a trademark of ") + info.CompanyShortName + QLatin1Char('.'),
                    QString(), FAlignment, 0, 6);
        AddInfoText(QString(), QString(), FAlignment, 0, 6);
        if (!info.LegalNotice.isEmpty() && info.LegalNotice != QLatin1String("No Data"))
            AddInfoText(info.LegalNotice, QString(), FAlignment, 0, 7);
    }
}

void TfrmSplash::BuildPanel()
{
    const int cw = ScaleForDpi(kClientWidth);
    // 1. Product picture: a "Splash" picture in the program's folder wins.
    imgSplash = QImage();
    const QString folder = GetProgramDataFolder();
    for (const char* ext : {".png", ".jpg", ".gif", ".bmp"}) {
        const QString file = folder + QStringLiteral("Splash") + QLatin1String(ext);
        // A file that exists but cannot be decoded does not end the search; the next extension is
        // tried. The order of the list decides between several pictures.
        if (QFileInfo::exists(file) && imgSplash.load(file))
            break;
    }
    if (imgSplash.isNull())
        imgSplash = builtInProductPicture();
    if (QFileInfo::exists(folder + QStringLiteral("Vextane.ico")))
        QApplication::setWindowIcon(QIcon(folder + QStringLiteral("Vextane.ico")));
    const int left = cw / 24;
    const int width = cw - 2 * left;
    // Keeps the picture's proportions. At scale 1 the margin is 333 / 24 = 13 and the width 307,
    // so the built-in 600 by 200 picture becomes 102 high.
    const int height = imgSplash.width() > 0 ? imgSplash.height() * width / imgSplash.width() : 0;
    FPictureRect = QRect(left, left, width, height);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. The height stays 0
    // until the text has been measured.
    FAboutRect = QRect(0, FPictureRect.bottom() + 1 + ScaleForDpi(10), cw * 68 / 100, 0);

    // 2. Lines, widened once when the widest does not fit.
    auto measure = [this](int& widest, int& total) {
        widest = 0;
        total = 0;
        for (const TInfoData& d : FTextData) {
            // The 8 pixels are the margins of 4 on each side that the drawing below keeps.
            widest = std::max(widest, lineWidth(d) + 8);
            total += lineHeight(d);
        }
    };
    BuildLines();
    int widest = 0, total = 0;
    measure(widest, total);
    // AddInfoText wraps to FAboutRect's width, so the lines must be built again after widening. At
    // scale 1 the box starts 226 wide; a widest line of 224 needs 232 and widens it, up to the
    // limit of 317.
    if (FAboutRect.width() < widest) {
        FAboutRect.setWidth(std::min(widest, cw - 2 * ScaleForDpi(8)));
        BuildLines();
        measure(widest, total);
    }

    // 3. The plot bitmap.
    bmPlotArea = QImage(FAboutRect.width(), ScaleForDpi(10) + total, QImage::Format_ARGB32_Premultiplied);
    bmPlotArea.fill(splashColour(kPanelColour));

    // 4. Frame.
    FAboutRect.setHeight(std::max(1, bmPlotArea.height() - FOffs));
    FAboutRect.moveLeft((cw - FAboutRect.width()) / 2);
    FBorderRect = FAboutRect.adjusted(-ScaleForDpi(6), -ScaleForDpi(6), ScaleForDpi(6), ScaleForDpi(6));
    // With a bitmap 200 high and a greeting of 40, the box is 160 high and FPos starts at 200.
    // paintEvent then draws first at 160 below the box's top, just out of sight, and at the end 40
    // above it, with the greeting cut off.
    FPos = FAboutRect.height() + FOffs;

    // 5. The client brands' strip.
    if (clientBrand()) {
        // The strip is placed over the frame's lower edge, so paintEvent draws it after the frame.
        FOEMFlashRect = QRect(FBorderRect.left() + ScaleForDpi(6), FBorderRect.bottom() - ScaleForDpi(3),
                              FBorderRect.width() - ScaleForDpi(12), ScaleForDpi(5));
        FOEMFlashColour = brandColour();
    } else {
        FOEMFlashRect = QRect();
    }

    // 6. Size and place.
    const int ch = FBorderRect.bottom() + 1 + ScaleForDpi(10);
    resize(cw, ch);
    // Centres the window vertically now that its height is known; showEvent has already set the
    // horizontal position, which x() keeps.
    if (QScreen* s = screen())
        move(x(), s->availableGeometry().top() + (s->availableGeometry().height() - ch) / 2);

    // 7. Draw the lines once.
    QPainter p(&bmPlotArea);
    p.setRenderHint(QPainter::TextAntialiasing);
    int y = 0;
    for (const TInfoData& d : FTextData) {
        const int h = lineHeight(d);
        if (!d.Text1.isEmpty() || !d.Text2.isEmpty()) {
            const QFont regular = lineFont(d.Size, false), bold = lineFont(d.Size, true);
            const int w1 = QFontMetrics(regular).horizontalAdvance(d.Text1);
            const int w = lineWidth(d);
            // In a bitmap 232 wide, a line of 100 starts at 4 when left aligned, at 128 when right
            // aligned and at 66 when centred.
            int x = 4;
            if (d.Alignment == 1)
                x = bmPlotArea.width() - 4 - w;
            else if (d.Alignment == 2)
                x = (bmPlotArea.width() - w) / 2;
            p.setPen(splashColour(d.Colour));
            // Both parts stand on the bold font's baseline, so regular and bold text line up.
            const int base = y + QFontMetrics(bold).ascent();
            p.setFont(regular);
            p.drawText(x, base, d.Text1);
            p.setFont(bold);
            p.drawText(x + w1, base, d.Text2);
        }
        y += h;
    }
    p.end();
    // A repeated showing fades in from the start again, whatever the last one reached.
    FAlpha = 0;
    setWindowOpacity(0);
    tmrFadeIn->start();
}

// Takes one step and starts the timer again until both values have reached their ends. The opacity
// goes 0, 2, up to 254, then 255, which takes 128 ticks; the scroll takes one tick per pixel, so
// either may finish first.
void TfrmSplash::FadeTick()
{
    tmrFadeIn->stop();
    if (FAlpha == 255 && FPos == 0)
        return;
    if (FPos > 0)
        --FPos;
    FAlpha = FAlpha >= 253 ? 255 : FAlpha + 2;
    setWindowOpacity(FAlpha / 255.0);
    update(FAboutRect);
    tmrFadeIn->start();
}

void TfrmSplash::showEvent(QShowEvent* e)
{
    if (FRestyling) {
        QWidget::showEvent(e);
        return;
    }
    // BuildPanel changes the height but not the width, so the horizontal centre can be set before
    // it.
    if (QScreen* s = screen())
        move(s->availableGeometry().left() + (s->availableGeometry().width() - width()) / 2, y());
    FClosing = false;
    BuildPanel();
    // Runs when the lines are measured and the bitmap is drawn, so a subclass finds the finished
    // layout.
    AfterShow();
    if (!FSplashMode)
        qApp->installEventFilter(this);
    QWidget::showEvent(e);
}

void TfrmSplash::hideEvent(QHideEvent* e)
{
    if (FRestyling) {
        QWidget::hideEvent(e);
        return;
    }
    // FClosing records a hide that did not come through HideAsApplication; showEvent clears it
    // again.
    if (!FClosing && !FHidingAsApplication)
        FClosing = true;
    // The greeting belongs to the first showing: after any real hide the window comes back as the
    // about box.
    FSplashMode = false;
    tmrFadeIn->stop();
    qApp->removeEventFilter(this);
    QWidget::hideEvent(e);
}

void TfrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Background: only the pictures, frame and text show.
    QPainterPath bg;
    bg.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ScaleForDpi(18), ScaleForDpi(18));
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(255, 255, 255, 235));
    g.setColorAt(1, QColor(225, 230, 238, 235));
    p.fillPath(bg, g);
    p.drawImage(FPictureRect, imgSplash);
    p.setPen(QPen(QColor(150, 150, 150), 1.5));
    p.setBrush(splashColour(kPanelColour));
    p.drawRoundedRect(FBorderRect, ScaleForDpi(8), ScaleForDpi(8));
    if (!FOEMFlashRect.isNull())
        p.fillRect(FOEMFlashRect, splashColour(FOEMFlashColour));
    // pbAboutPaint: the bitmap at its scroll position.
    p.setClipRect(FAboutRect);
    p.fillRect(FAboutRect, splashColour(kPanelColour));
    // The clip to FAboutRect hides the part of the bitmap that has not scrolled in yet and the
    // greeting that has scrolled out.
    p.drawImage(FAboutRect.left(), FAboutRect.top() + FPos - FOffs, bmPlotArea);
}

QString TfrmSplash::SoftwareInformation()
{
    return ProductInfo().ProductTitle + QStringLiteral(" v") + TVersionNumber().GetVersionMessage() +
           QStringLiteral("\r\nReleased:") + ReleaseDateText() + QStringLiteral("\r\n");
}

void TfrmSplash::mousePressEvent(QMouseEvent* e)
{
    // Every button closes the window; the right one first copies the version text and reports it.
    if (e->button() == Qt::RightButton) {
        QGuiApplication::clipboard()->setText(SoftwareInformation());
        ShowInfo(QStringLiteral("Software information has been copied to the clipboard"));
    }
    FSplashMode = false;
    HideAsApplication();
    // Set by hand because HideAsApplication keeps hideEvent from doing it.
    FClosing = true;
}

// Hides the about box when another window of this program becomes active. On a switch to another
// program activeWindow() is null, and the box stays.
void TfrmSplash::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && !FSplashMode && isVisible() && !isActiveWindow() &&
        QApplication::activeWindow() && QApplication::activeWindow() != this)
        hide();
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* e)
{
    // The about box goes as soon as another window of the program is used.
    if (e->type() == QEvent::MouseButtonPress && !FSplashMode && isVisible()) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The hide is queued so that the press reaches its target first and the filter is not
        // removed while it is running. Passing this as context drops the call if the window is
        // destroyed before then.
        if (w && w->window() != this)
            QTimer::singleShot(0, this, [this] { hide(); });
    }
    return QWidget::eventFilter(watched, e);
}

void InstallSplashWindows()
{
    TStartupHooks& s = StartupHooks();
    s.CreateSplash = [] {
        // Start-up gets the plain pointer, while frmSplash turns null by itself when the window is
        // destroyed.
        frmSplash = new TfrmSplash;
        return static_cast<QWidget*>(frmSplash.data());
    };
    s.HideSplash = [] {
        if (frmSplash)
            frmSplash->HideComplete();
    };
    TMainHooks& m = MainHooks();
    m.SplashVisible = [] { return frmSplash && frmSplash->isVisible(); };
    m.WaitForSplash = [] {
        if (frmSplash)
            frmSplash->HideComplete();
    };
    m.ShowExitWindow = [] {
        // The exit window is made at its first use and kept after closing, so the later hooks can
        // still reach it.
        if (!frmExit) {
            frmExit = new TfrmExit(formMain());
            frmExit->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        frmExit->show();
        // Lets the window paint before the caller goes on with the shut-down.
        QCoreApplication::processEvents();
    };
    m.ExitWindowDoing = [](const QString& doing) {
        if (frmExit)
            frmExit->SetDoing(doing);
    };
    m.FinishExitWindow = [] {
        if (frmExit)
            frmExit->HideComplete();
    };
    TSplashHooks hooks;
    hooks.IsVisible = [] { return frmSplash && frmSplash->isVisible(); };
    hooks.ToBack = [] {
        if (frmSplash)
            frmSplash->ToBack();
    };
    hooks.ToFront = [] {
        if (frmSplash)
            frmSplash->ToFront();
    };
    // A plain hide neither waits for the scroll nor sets FHidingAsApplication, so hideEvent marks
    // the window as closing.
    hooks.Hide = [] {
        if (frmSplash)
            frmSplash->hide();
    };
    SetSplashHooks(std::move(hooks));
}
