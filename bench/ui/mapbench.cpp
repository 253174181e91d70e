// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Times what the map costs the UI thread, against a 60 Hz frame and against a minimal baseline
// measured in the same run: the sample world's whole history in a store, then
//  - the first paint: from a new map controller to its first coloured picture (the history read
//    runs on the database worker; the UI thread's own share is timed apart);
//  - a week step: recolouring every hexagon for the next week and painting the map, for every week
//    of the history, against painting the same hexagons in one fixed colour (the baseline).
// Prints medians and maxima, and the ratios to the frame and to the baseline.

#include "map/hexlayout.h"
#include "stats/weekhistoryservice.h"
#include "store/storehandle.h"
#include "tests/stats/samplestore.h"
#include "ui/appservices.h"
#include "ui/hexmap.h"
#include "ui/mapcontroller.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;
using namespace tessaly;

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double maximum(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const std::filesystem::path work = dir.path().toStdString();
    auto container = store::Container::open(work / "store.sqlite");
    std::printf("Filling a store from the sample service...\n");
    test::fillFromSampleService(store::StoreHandle(container), sampleservice::WorldOptions{}, work);

    ui::AppServices services{store::StoreHandle(container)};
    QImage image(700, 900, QImage::Format_ARGB32_Premultiplied);

    // First paint.
    const auto start = Clock::now();
    ui::MapController controller(services);
    ui::HexMap item;
    item.setSize(image.size());
    item.setController(&controller);
    if (!test::waitFor([&] { return !controller.loading(); }, 600000)) {
        std::fprintf(stderr, "the map's history was not read\n");
        return 1;
    }
    const auto uiStart = Clock::now();
    {
        QPainter painter(&image);
        item.paint(&painter);
    }
    const auto end = Clock::now();
    std::printf("first paint: %.1f ms from a new controller (UI thread's paint %.2f ms), %zu weeks\n", ms(end - start),
                ms(end - uiStart), std::size_t(controller.weekEndings().size()));

    // A week step, every week, three rounds.
    std::vector<double> steps;
    std::vector<double> recolours;
    std::vector<double> baseline;
    const auto &layout = map::HexLayout::england();
    for (int round = 0; round < 3; ++round) {
        for (int week = 0; week < int(controller.weekEndings().size()); ++week) {
            const auto t0 = Clock::now();
            controller.setWeekIndex(week);
            recolours.push_back(ms(Clock::now() - t0));
            {
                QPainter painter(&image);
                item.paint(&painter);
            }
            steps.push_back(ms(Clock::now() - t0));

            // The baseline: the same hexagons in one colour, no figures.
            const auto t1 = Clock::now();
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0x21918c));
                const double radius = 900.0 / layout.bounds().height() * 0.94;
                for (int i = 0; i < int(layout.hexes().size()); ++i) {
                    QPolygonF shape;
                    const QPointF centre = layout.centre(i) * radius - layout.bounds().topLeft() * radius;
                    for (int corner = 0; corner < 6; ++corner) {
                        const double angle = M_PI / 180.0 * (60.0 * corner - 90.0);
                        shape << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
                    }
                    painter.drawPolygon(shape);
                }
            }
            baseline.push_back(ms(Clock::now() - t1));
        }
    }
    const double stepMedian = median(steps);
    const double baseMedian = median(baseline);
    std::printf("week step (recolour + paint): median %.2f ms, max %.2f ms over %zu steps\n", stepMedian,
                maximum(steps), steps.size());
    std::printf("  of which recolouring: median %.2f ms, max %.2f ms\n", median(recolours), maximum(recolours));
    std::printf("baseline (paint in one colour): median %.2f ms\n", baseMedian);
    std::printf("ratio to the baseline: %.2f; median share of a 60 Hz frame: %.2f, max %.2f\n",
                baseMedian > 0 ? stepMedian / baseMedian : 0.0, stepMedian / kFrameMs, maximum(steps) / kFrameMs);
    return 0;
}
