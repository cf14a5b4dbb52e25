// The label and separator controls of the dialogs, and the dialog header
// they form.
#include "desktop/dialogs/dialog_header.h"
#include "desktop/dialogs/etched_line.h"
#include "desktop/dialogs/styled_label.h"
#include "platform/ui/control_access.h"
#include "platform/ui/dialog.h"
#include "platform/ui/url_opener.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Compares through rgb(), which gives both colours full alpha, so only red, green and blue must
// match; blended edge pixels of anti-aliased text have other values and are not counted.
int CountPixels(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                ++count;
    return count;
}

// A dialog that counts the mouse presses that reach it.
class ClickDialog : public CDialog {
public:
    // Built from the IDD_ROUTERS template; the click test depends on that template having a
    // control with id 1040, which it checks for before using it.
    ClickDialog() : CDialog(IDD_ROUTERS) {}
    // The click test reads this counter: if it rises, the press reached the dialog and was not
    // taken by the label.
    int presses = 0;

protected:
    // Counts the press and then hands it on to the base class, so the dialog still handles it in
    // the normal way.
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        CDialog::mousePressEvent(event);
    }
};

// Puts a recording opener in place of the process-wide URL opener for its lifetime and puts the
// previous one back afterwards; recorders must therefore end in the reverse order of their
// creation.
class OpenerRecorder {
public:
    OpenerRecorder() {
        // The lambda captures this, which is why copying is deleted: a copy would hold the same
        // saved opener and would put it back a second time.
        m_previous = SetUrlOpener([this](const QString& target) {
            opened << target;
            return true;
        });
    }
    ~OpenerRecorder() { SetUrlOpener(m_previous); }
    OpenerRecorder(const OpenerRecorder&) = delete;
    OpenerRecorder& operator=(const OpenerRecorder&) = delete;

    QStringList opened;

private:
    UrlOpener m_previous;
};

} // namespace

class DialogControlsTest : public QObject {
    Q_OBJECT

private slots:
    // Each setter returns the label itself, so the calls chain; a 40-character face name comes
    // back as only its first 31 characters.
    void settersChainAndSetTheFont() {
        CStyledLabel label;
        CStyledLabel& chained =
            label.SetBold(true).SetCharHeight(16).SetItalic(true).SetUnderline(true);
        QCOMPARE(&chained, &label);
        QCOMPARE(label.LabelFont().weight(), QFont::Bold);
        QCOMPARE(label.LabelFont().pixelSize(), 16);
        QVERIFY(label.LabelFont().italic());
        QVERIFY(label.LabelFont().underline());
        label.SetBold(false);
        QCOMPARE(label.LabelFont().weight(), QFont::Normal);

        label.SetFaceName(QString(40, 'F'));
        QCOMPARE(label.LabelFont().family(), QString(31, 'F'));
    }

    // With nothing set, the text colour is the palette's WindowText and there is no background
    // colour; SetCaption changes both text() and the platform's window text.
    void settersSetColoursAndCaption() {
        CStyledLabel label;
        QCOMPARE(label.TextColour(), label.palette().color(QPalette::WindowText));
        QVERIFY(!label.BackgroundColour().has_value());
        label.SetBackground(Qt::white).SetForeground(Qt::blue).SetCaption("Router");
        QCOMPARE(label.BackgroundColour().value(), QColor(Qt::white));
        QCOMPARE(label.TextColour(), QColor(Qt::blue));
        QCOMPARE(label.text(), QString("Router"));
        QCOMPARE(WindowText(&label), QString("Router"));
    }

    // Pixel (199, 29) is the bottom-right corner of the 200x30 label, away from the text, so it
    // shows the background. A bold 16-pixel caption covers more pixels than the plain one, so the
    // black count must be higher.
    void titleStyleShowsBoldBlackTextOnWhite() {
        CStyledLabel label;
        label.resize(200, 30);
        label.SetCaption("Options");
        QImage plain = label.grab().toImage();
        label.SetBackground(Qt::white).SetForeground(Qt::black).SetBold(true).SetCharHeight(16);
        QImage title = label.grab().toImage();
        QCOMPARE(title.pixelColor(199, 29).rgb(), QColor(Qt::white).rgb());
        int black = CountPixels(title, Qt::black);
        QVERIFY(black > 0);
        QVERIFY(black > CountPixels(plain, label.TextColour())); // larger, bolder text
    }

    // Pixel (49, 19) is the far corner of the 50x20 label. A palette change reaches widgets
    // through an event, so QTRY waits for it, and the palette is put back at the end so later
    // tests start from the original.
    void defaultBackgroundFollowsTheSystemColours() {
        CStyledLabel label;
        label.resize(50, 20);
        QPalette original = QApplication::palette();
        QCOMPARE(label.grab().toImage().pixelColor(49, 19).rgb(),
                 original.color(QPalette::Window).rgb());

        QPalette changed = original;
        changed.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
        QApplication::setPalette(changed);
        QTRY_COMPARE(label.DefaultColour(), QColor(0x12, 0x34, 0x56));
        QCOMPARE(label.grab().toImage().pixelColor(49, 19).rgb(), QColor(0x12, 0x34, 0x56).rgb());
        QApplication::setPalette(original);
        QTRY_COMPARE(label.DefaultColour(), original.color(QPalette::Window));
    }

    // Blinking starts in the off phase, which hides the text. Each QTRY waits up to 2000 ms for
    // the timer to switch the phase, first to on and then to off, and stopping the blink draws the
    // text again.
    void textBlinksOnItsTimer() {
        CStyledLabel label;
        label.resize(100, 30);
        label.SetBackground(Qt::white).SetForeground(Qt::black).SetCharHeight(16);
        label.SetCaption("Blink");
        label.BlinkText(true);
        QVERIFY(label.IsBlinkTimerActive());
        QCOMPARE(label.Blinking(), CStyledLabel::BlinkMode::Text);
        QVERIFY(!label.BlinkPhaseOn());
        QCOMPARE(CountPixels(label.grab().toImage(), Qt::black), 0); // off: text hidden

        QTRY_VERIFY_WITH_TIMEOUT(label.BlinkPhaseOn(), 2000);
        QVERIFY(CountPixels(label.grab().toImage(), Qt::black) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!label.BlinkPhaseOn(), 2000);

        label.BlinkText(false);
        QVERIFY(!label.IsBlinkTimerActive());
        QCOMPARE(label.Blinking(), CStyledLabel::BlinkMode::None);
        QVERIFY(CountPixels(label.grab().toImage(), Qt::black) > 0);
    }

    // Here BlinkBackground(false) stops a text blink that is running and shows the text again;
    // starting a background blink leaves the text drawn.
    void stoppingAnyBlinkShowsTheText() {
        CStyledLabel label;
        label.resize(100, 30);
        label.SetBackground(Qt::white).SetForeground(Qt::black).SetCaption("Blink");
        label.BlinkText(true); // phase off: hidden
        label.BlinkBackground(false);
        QVERIFY(!label.IsBlinkTimerActive());
        QVERIFY(CountPixels(label.grab().toImage(), Qt::black) > 0);

        label.BlinkBackground(true);
        QCOMPARE(label.Blinking(), CStyledLabel::BlinkMode::Background);
        QVERIFY(CountPixels(label.grab().toImage(), Qt::black) > 0);
    }

    // Red text on a black background has no white pixels, so any white pixel after SetShadow must
    // come from the shadow.
    void shadowAndRotationDrawTheText() {
        CStyledLabel label;
        label.resize(120, 120);
        label.SetBackground(Qt::black).SetForeground(Qt::red).SetCharHeight(16).SetCaption("Ab");
        QCOMPARE(CountPixels(label.grab().toImage(), Qt::white), 0);
        label.SetShadow(true, true);
        QVERIFY(CountPixels(label.grab().toImage(), Qt::white) > 0);

        // A pixel counts as text when its red is above 128 and its green below 100, which lets
        // through the dark blended edges. Text turned 90 degrees runs upward from the centre, so
        // some of it lies above y = 55 and none lies left of x = 40.
        label.SetShadow(false, false).SetAngle(90, true);
        QImage rotated = label.grab().toImage();
        // Drawn upwards from the centre: red above the middle, none left of it.
        int above = 0;
        int leftOf = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                if (rotated.pixelColor(x, y).red() > 128 &&
                    rotated.pixelColor(x, y).green() < 100) {
                    above += y < 55 ? 1 : 0;
                    leftOf += x < 40 ? 1 : 0;
                }
        QVERIFY(above > 0);
        QCOMPARE(leftOf, 0);
    }

    // Passing std::nullopt takes the hover cursor away, and the label falls back to the arrow.
    void hoverCursor() {
        CStyledLabel label;
        label.SetHoverCursor(QCursor(Qt::PointingHandCursor));
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        label.SetHoverCursor(std::nullopt);
        QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
    }

    // Covers the three click behaviours in turn: a label that is not clickable passes the click to
    // the dialog; a clickable one notifies the dialog; an opening one hands its caption to the URL
    // opener.
    void clicksOpenNotifyOrPassThrough() {
        OpenerRecorder opener;
        ClickDialog dialog;
        auto* label = dialog.SubclassDlgItem<CStyledLabel>(1040);
        QVERIFY(label != nullptr);
        label->SetCaption("http://corvex.test/");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy notified(&dialog, &CDialog::notified);
        QPoint onLabel = label->geometry().center();

        // Unclickable, as a template static is: the dialog gets the click.
        QVERIFY(!label->IsClickable());
        // The label's geometry is relative to the dialog, and the dialog is a top-level window, so
        // its centre is also a valid point in the dialog window's coordinates.
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, onLabel);
        QCOMPARE(dialog.presses, 1);
        QCOMPARE(notified.count(), 0);
        QVERIFY(opener.opened.isEmpty());

        // Clickable: the parent hears of it with the control's id.
        label->SetClickable(true, false);
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, onLabel);
        // The press count stays at 1 because a clickable label takes the press. The signal carries
        // the control id and the code 0x8200.
        QCOMPARE(dialog.presses, 1);
        QCOMPARE(notified.count(), 1);
        QCOMPARE(notified.at(0).at(0).toInt(), 1040);
        QCOMPARE(notified.at(0).at(1).toUInt(), 0x8200u);
        QVERIFY(opener.opened.isEmpty());

        // Clickable and opening: its own text goes to the browser.
        label->SetClickable(true, true);
        // In opening mode the click sends the caption to the opener and raises no further
        // notification.
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, onLabel);
        QCOMPARE(opener.opened, QStringList{"http://corvex.test/"});
        QCOMPARE(notified.count(), 1);
        QCOMPARE(dialog.presses, 1);
    }

    // A square line counts as horizontal; a line is vertical only when it is strictly taller than
    // it is wide.
    void etchedLineIsVerticalWhenTallerThanWide_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("vertical");
        QTest::newRow("tall") << QSize(8, 100) << true;
        QTest::newRow("wide") << QSize(100, 8) << false;
        QTest::newRow("square") << QSize(20, 20) << false;
    }
    // For the tall 8x100 line, (4, 50) must be the shadow colour, (5, 50) the light colour, and
    // (4, 99) light as well. A wide line puts the light row under the shadow row, and its top row
    // is not shadow.
    void etchedLineIsVerticalWhenTallerThanWide() {
        QFETCH(QSize, size);
        QFETCH(bool, vertical);
        CEtchedLine line;
        line.resize(size);
        QCOMPARE(line.IsVertical(), vertical);
        QImage image = line.grab().toImage();
        QRgb shadow = line.palette().color(QPalette::Dark).rgb();
        QRgb light = line.palette().color(QPalette::Light).rgb();
        auto at = [&image](int x, int y) { return image.pixelColor(x, y).rgb(); };
        int w = size.width();
        int h = size.height();
        if (vertical) {
            QCOMPARE(at(w / 2, h / 2), shadow);
            QCOMPARE(at(w / 2 + 1, h / 2), light);
            QCOMPARE(at(w / 2, h - 1), light); // the bottom edge
        } else {
            QCOMPARE(at(w / 2, h / 2), shadow);
            QCOMPARE(at(w / 2, h / 2 + 1), light);
            QVERIFY(at(w / 2 + 1, 0) != shadow);
        }
    }

    // A style of 0 means the text sits on the left; the centre and right styles come from the
    // control style flags.
    void etchedLineDrawsItsTextOverTheRule_data() {
        QTest::addColumn<unsigned>("styles");
        QTest::addColumn<int>("side"); // -1 left, 0 centre, 1 right
        QTest::newRow("left") << 0u << -1;
        QTest::newRow("centred") << unsigned(StaticCenter) << 0;
        QTest::newRow("right") << unsigned(StaticRight) << 1;
    }
    // The scan goes column by column from the left, so first is the leftmost column with text and
    // last the rightmost. Their midpoint is then placed in one of the thirds of the 300-pixel
    // width, for example left if it is below 100.
    void etchedLineDrawsItsTextOverTheRule() {
        QFETCH(unsigned, styles);
        QFETCH(int, side);
        CEtchedLine line;
        SetControlStyles(&line, styles);
        line.resize(300, 20);
        line.setText("Rule");
        QImage image = line.grab().toImage();
        QColor text = line.palette().color(QPalette::WindowText);
        int first = -1;
        int last = -1;
        for (int x = 0; x < 300; ++x)
            for (int y = 0; y < 20; ++y)
                if (image.pixelColor(x, y).rgb() == text.rgb()) {
                    first = first < 0 ? x : first;
                    last = x;
                }
        QVERIFY(first >= 0);
        int middle = (first + last) / 2;
        if (side < 0)
            QVERIFY(middle < 100);
        else if (side == 0)
            QVERIFY(middle > 100 && middle < 200);
        else
            QVERIFY(middle > 200);
    }

    // AttachDialogHeader puts a styled title into the template's title slot. GetDlgItem then
    // returns it, at the template's top-left, bold, 16 px, black on white, and not clickable. The
    // bottom rule and the white band come from dialog-unit rectangles mapped to pixels.
    void headerComesFromTemplateAndControls() {
        CDialog dialog(IDD_ACCOUNT_PROPERTIES);
        QWidget* templateTitle = dialog.GetDlgItem(IDC_HEADER_TITLE);
        QRect titleRect = templateTitle->geometry();
        CDialogHeader header = AttachDialogHeader(dialog);
        QVERIFY(header.title != nullptr && header.topRule != nullptr &&
                header.bottomRule != nullptr);
        QCOMPARE(dialog.GetDlgItem(IDC_HEADER_TITLE), header.title);
        QCOMPARE(header.title->text(), QString("Account Properties"));
        QCOMPARE(header.title->geometry().topLeft(), titleRect.topLeft());
        QCOMPARE(header.title->BackgroundColour().value(), QColor(Qt::white));
        QCOMPARE(header.title->TextColour(), QColor(Qt::black));
        QCOMPARE(header.title->LabelFont().weight(), QFont::Bold);
        QCOMPARE(header.title->LabelFont().pixelSize(), 16);
        QCOMPARE(ControlId(header.topRule), int(IDC_HEADER_RULE));
        QCOMPARE(header.bottomRule->geometry(), dialog.MapDialogRect(QRect(0, 170, 219, 8)));
        QVERIFY(!header.title->IsClickable());

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QImage picture = dialog.grab().toImage();
        QRect band = dialog.MapDialogRect(QRect(0, 0, 219, 35));
        QCOMPARE(picture.pixelColor(band.right() - 2, 2).rgb(), QColor(Qt::white).rgb());
        // The first tab stop keeps the focus after the header is attached.
        QCOMPARE(dialog.focusWidget(), dialog.GetDlgItem(1009));
    }

    // In a dark scheme the title takes the band's dark colour and a light
    // text: no white box on the band, and the title still reads.
    void headerFollowsADarkScheme() {
        // Only the roles the header reads are set to dark values; the dialog is built and drawn
        // while this palette is in force.
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
        dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
        // The previous palette is restored only after the grab, so the picture shows the dark
        // scheme.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(dark);
        CDialog dialog(IDD_ACCOUNT_PROPERTIES);
        CDialogHeader header = AttachDialogHeader(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage picture = dialog.grab().toImage();
        QApplication::setPalette(before);

        QCOMPARE(header.title->BackgroundColour().value(), dark.color(QPalette::Base));
        QCOMPARE(header.title->TextColour(), dark.color(QPalette::Text));
        const QRect band = dialog.MapDialogRect(QRect(0, 0, 219, 35));
        const QRect title = header.title->geometry();
        // The pixel near the band's top-right corner and the one just inside the title's top-right
        // corner must both be Base, so no white box shows behind the title.
        QCOMPARE(picture.pixelColor(band.right() - 2, 2).rgb(), dark.color(QPalette::Base).rgb());
        QCOMPARE(picture.pixelColor(title.right() - 1, title.top() + 1).rgb(),
                 dark.color(QPalette::Base).rgb());
        // More than 20 pixels in the title's area carry the Text colour, which means the title is
        // still drawn and readable.
        QVERIFY(CountPixels(picture.copy(title), dark.color(QPalette::Text)) > 20);
        QCOMPARE(CountPixels(picture.copy(band), Qt::white), 0);
    }

    // The IDD_ACCOUNTS template yields a header with no title and no top rule, only the bottom
    // rule.
    void accountListHasOnlyTheBottomRule() {
        CDialog dialog(IDD_ACCOUNTS);
        CDialogHeader header = AttachDialogHeader(dialog);
        QVERIFY(header.title == nullptr);
        QVERIFY(header.topRule == nullptr);
        QVERIFY(header.bottomRule != nullptr);
    }

    // FitHeaderTitle widens the title to the width of its text, but the title stops at
    // IDC_HEADER_SQUARE. One past its right edge therefore equals whichever of the square's x and
    // the text's end is smaller.
    void longTitleRunsOnToTheSquare() {
        CDialog dialog(IDD_HOST);
        CDialogHeader header = AttachDialogHeader(dialog);
        int templateWidth = header.title->width();
        header.title->SetCaption("Host: a-very-long-host-name.corvex.test");
        FitHeaderTitle(dialog);
        QVERIFY(header.title->width() > templateWidth);
        QCOMPARE(header.title->geometry().right() + 1,
                 qMin(dialog.GetDlgItem(IDC_HEADER_SQUARE)->x(),
                      header.title->x() + QFontMetrics(header.title->LabelFont())
                                              .horizontalAdvance(header.title->text())));
    }
};

// Builds the application object and runs the private slots in order; each _data slot supplies the
// rows for the test of the same name.
QTEST_MAIN(DialogControlsTest)
#include "dialog_controls_test.moc"
