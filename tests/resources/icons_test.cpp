/*
 * Checks the resource icons through LoadResIcon: every listed id loads with 16 and 32 px sizes and
 * draws a partly covered square, the failed-host icons carry red pixels that their normal ones
 * lack, and unknown ids give a null icon. When asked through an environment variable, it also
 * writes previews to look at by eye. A single QGuiApplication is set up for the suite, using the
 * offscreen platform unless one is already chosen.
 */
#include "resources/icons.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

const int kAllIcons[] = {IDI_APP,         IDI_ACCOUNT, IDI_GROUP,         IDI_HOST,
                         IDI_HOST_FAILED, IDI_MX_HOST, IDI_MX_HOST_FAILED};

class IconTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // An application made by an earlier suite is reused.
        if (QGuiApplication::instance() != nullptr)
            return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static, because Qt keeps references to argc and argv for the application's whole life,
        // and the application must outlive every test.
        static int argc = 1;
        static char name[] = "icons_tests";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
    }

    static QImage Rendition(int id, int size) {
        // Converted to ARGB32 so that pixelColor reports alpha the same way for every rendition.
        return LoadResIcon(id).pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    }

    static int CountPixels(const QImage& image, bool (*test)(QColor)) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += test(image.pixelColor(x, y)) ? 1 : 0;
        return count;
    }

    // Strong, nearly opaque red; for example (255, 0, 0, 255) counts, while an edge pixel with
    // alpha 150 does not.
    static bool Red(QColor c) {
        return c.alpha() > 200 && c.red() > 170 && c.green() < 90 && c.blue() < 90;
    }
    static bool Opaque(QColor c) { return c.alpha() > 128; }
};

TEST_F(IconTest, EveryIconHasBothSizesAndIsDrawn) {
    for (int id : kAllIcons) {
        QIcon icon = LoadResIcon(id);
        ASSERT_FALSE(icon.isNull()) << id;
        EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16))) << id;
        EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32))) << id;
        for (int size : {16, 32}) {
            QImage image = Rendition(id, size);
            EXPECT_EQ(image.size(), QSize(size, size)) << id;
            // A drawing covers a good part of its square and leaves some of it clear.
            int opaque = CountPixels(image, Opaque);
            // At 16 px this needs more than 64 of 256 pixels opaque and at least one clear.
            EXPECT_GT(opaque, size * size / 4) << id << " at " << size;
            EXPECT_LT(opaque, size * size) << id << " at " << size;
        }
    }
}

TEST_F(IconTest, FailedHostsCarryARedMarkTheOthersLack) {
    const struct {
        int normal;
        int failed;
    } pairs[] = {{IDI_HOST, IDI_HOST_FAILED}, {IDI_MX_HOST, IDI_MX_HOST_FAILED}};
    for (const auto& pair : pairs) {
        for (int size : {16, 32}) {
            // At 16 px the failed icon needs at least 16 red pixels, and at 32 px at least 64.
            EXPECT_EQ(CountPixels(Rendition(pair.normal, size), Red), 0) << pair.normal;
            // Even at 16 x 16 the mark spans several pixels.
            EXPECT_GE(CountPixels(Rendition(pair.failed, size), Red), size * size / 16)
                << pair.failed << " at " << size;
        }
    }
}

// Ids with no icon behind them give a null QIcon, not a fallback picture.
TEST_F(IconTest, UnknownIdGivesANullIcon) {
    EXPECT_TRUE(LoadResIcon(0).isNull());
    EXPECT_TRUE(LoadResIcon(130).isNull());
}

// With TESSARY_ICON_PREVIEW set to a folder, writes every icon there at 32 px
// (and enlarged eight times) and a sheet of all icons at 16 and 32 px, enlarged, for a look by eye.
TEST_F(IconTest, WritesPreviewsOnRequest) {
    const QString folder = qEnvironmentVariable("TESSARY_ICON_PREVIEW");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESSARY_ICON_PREVIEW not set";
    const int zoom = 4;
    // Each icon gets a 40 by 60 cell scaled by zoom, so the 7 icons make a 1120 x 240 px sheet.
    QImage sheet(int(std::size(kAllIcons)) * 40 * zoom, 60 * zoom, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int column = 0;
    for (int id : kAllIcons) {
        QImage big = Rendition(id, 32);
        ASSERT_TRUE(big.save(folder + QStringLiteral("/icon_%1.png").arg(id)));
        // 256 is 32 × 8, the eight-times enlargement.
        ASSERT_TRUE(big.scaled(256, 256).save(folder + QStringLiteral("/icon_%1_x8.png").arg(id)));
        // Offsets centre each icon in its 40-wide cell: (40 − 32) / 2 = 4 for the 32 px one and
        // (40 − 16) / 2 = 12 for the 16 px one drawn below it.
        painter.drawImage(QPoint(column * 40 * zoom + 4 * zoom, 2 * zoom),
                          big.scaled(32 * zoom, 32 * zoom));
        painter.drawImage(QPoint(column * 40 * zoom + 12 * zoom, 40 * zoom),
                          Rendition(id, 16).scaled(16 * zoom, 16 * zoom));
        ++column;
    }
    // The painter is ended before saving, so the sheet holds every drawing.
    painter.end();
    ASSERT_TRUE(sheet.save(folder + QStringLiteral("/sheet.png")));
}

} // namespace
