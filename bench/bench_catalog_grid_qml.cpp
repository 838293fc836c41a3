// A keystroke in the real catalogue grid at 20,000 products: the rep types a ten-letter Arabic
// query ("معجون أسنان", ten letters and a space) into the grid's search field, in the real
// CatalogGrid.qml at 1180x820 on Qt Quick's software renderer. One keystroke is timed from the
// key press until its frame is drawn: the text input, the app state's search entry, the grid
// model's pipeline and row updates, the bindings, delegates and images of the rows that change,
// polish and the render of the frame. The baseline is the grid model alone answering the same
// keystrokes through the app state (no QML). After the runs the program prints the median,
// p90 and maximum per keystroke of both, and the ratio of the medians.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "model/registries.h"
#include "ratio_reporter.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/bridge/app_context.h"
#include "ui/catalog/catalog_grid_model.h"
#include "ui/catalog/catalog_resources.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProducts = 20'000;
// Ten Arabic letters with the space between the two words, as typed.
const QString kQuery = QStringLiteral("معجون أسنان");

std::vector<dz::model::Product> catalogue() {
  const char* words[] = {"معجون أسنان", "سكر أبيض", "أرز بسمتي", "حليب كامل الدسم",
                         "جبنة بيضاء", "صابون سائل", "شاي أخضر",  "قهوة عربية",
                         "زيت زيتون", "معكرونة",    "عصير مانجو", "مسحوق غسيل"};
  const char* packs[] = {"كرتون", "كيس", "علبة", "قطعة"};
  std::vector<dz::model::Product> products;
  products.reserve(kProducts);
  for (int i = 0; i < kProducts; ++i) {
    dz::model::Product p;
    p.productId = "prd-" + std::to_string(100000 + i);
    p.name = std::string(words[i % 12]) + " " + std::to_string(i) + " غ";
    p.brand = "ماركة " + std::to_string(i % 97);
    p.barcode = std::to_string(6291041500000LL + i);
    p.abbr = std::string(words[i % 12]).substr(0, 4);
    p.pack = packs[i % 4];
    p.unit = "1 × " + std::to_string(6 + i % 20);
    p.cat = "cat-" + std::to_string((i / 12) % 12);
    p.price = 1 + i % 300;
    products.push_back(std::move(p));
  }
  return products;
}

std::vector<dz::model::Category> categories() {
  std::vector<dz::model::Category> list;
  for (int c = 0; c < 12; ++c) {
    list.push_back({"cat-" + std::to_string(c), "تصنيف " + std::to_string(c), 0.6, 0.1, 30.0 * c});
  }
  return list;
}

// Per-keystroke times of one benchmark, in milliseconds.
struct Figures {
  std::vector<double> ms;

  double at(double fraction) const {
    if (ms.empty()) return 0;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
  }
  double median() const { return at(0.5); }
  double p90() const { return at(0.9); }
  double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

Figures gridFigures;
Figures modelFigures;

// A harness over the 20,000-product catalogue, a customer tab and a sales location.
struct CatalogueBench {
  CatalogueBench() : context(harness.statePtr(), nullptr) {
    dz::model::setCatalogProducts(catalogue());
    dz::model::setCatalogCategories(categories());
    auto& app = harness.state();
    app.applyLocationRows({{"store", "المستودع", "store", true, ""}});
    app.activeTab.set("shop-1");
    app.catalogLoad.set(dz::state::AppState::SyncLoad::loaded);
    harness.poll();
  }
  ~CatalogueBench() {
    dz::model::setCatalogProducts({});
    dz::model::setCatalogCategories({});
  }
  void clearSearch() {
    dz::state::AppState::mutate(harness.state().catalogSearchByShop,
                                [](auto& byShop) { byShop["shop-1"] = ""; });
  }

  dz::state::testing::AppHarness harness;
  dz::ui::AppContext context;
};

// CPU time of this thread: what a keystroke costs whatever else runs on the machine.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void drainEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BM_GridQmlKeystroke(benchmark::State& run) {
  CatalogueBench bench;
  QQmlEngine engine;
  dz::ui::prepareCatalogEngine(engine);
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Dz/Catalog/CatalogGrid.qml")));
  QQuickWindow window;
  window.resize(1180, 820);
  std::unique_ptr<QObject> root(component.createWithInitialProperties(
      {{QStringLiteral("context"), QVariant::fromValue<QObject*>(&bench.context)}}));
  auto* grid = qobject_cast<QQuickItem*>(root.get());
  if (!grid) {
    run.SkipWithError(component.errorString().toStdString().c_str());
    return;
  }
  grid->setParentItem(window.contentItem());
  grid->setSize(QSizeF(1180, 820));
  window.show();
  auto* input = grid->findChild<QQuickItem*>(QStringLiteral("catalogSearchInput"));
  if (!input) {
    run.SkipWithError("no search field");
    return;
  }
  drainEvents();
  window.grabWindow();

  for (auto _ : run) {
    run.PauseTiming();
    bench.clearSearch();
    input->setProperty("text", QString());
    input->forceActiveFocus();
    drainEvents();
    window.grabWindow();
    run.ResumeTiming();
    for (const QChar letter : kQuery) {
      const auto start = Clock::now();
      const double cpuStart = threadCpuMs();
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(letter));
      QCoreApplication::sendEvent(&window, &press);
      QCoreApplication::sendEvent(&window, &release);
      drainEvents();
      const auto delivered = Clock::now();
      // The frame of this keystroke: polish, sync and render (the picture is read back too).
      benchmark::DoNotOptimize(window.grabWindow());
      if (std::getenv("DZ_BENCH_SPLIT") && gridFigures.ms.size() % 11 < 4) {
        std::printf("split %lc: events %.2f ms, frame %.2f ms, cpu %.2f ms\n", letter.unicode(),
                    std::chrono::duration<double, std::milli>(delivered - start).count(),
                    std::chrono::duration<double, std::milli>(Clock::now() - delivered).count(),
                    threadCpuMs() - cpuStart);
      }
      gridFigures.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  if (input->property("text").toString() != kQuery) run.SkipWithError("the query was not typed");
  // DZ_BENCH_FRAME=<file.png> keeps the last frame, to see what was measured.
  if (const char* file = std::getenv("DZ_BENCH_FRAME")) window.grabWindow().save(QString::fromLocal8Bit(file));
  run.counters["listed"] = grid->property("model").value<QObject*>()->property("visibleCount").toDouble();
}
BENCHMARK(BM_GridQmlKeystroke)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_GridModelKeystroke(benchmark::State& run) {
  CatalogueBench bench;
  dz::ui::CatalogGridModel grid;
  grid.setContentWidth(1144);
  grid.setContext(&bench.context);
  auto& app = bench.harness.state();
  for (auto _ : run) {
    run.PauseTiming();
    bench.clearSearch();
    run.ResumeTiming();
    QString typed;
    for (const QChar letter : kQuery) {
      typed += letter;
      const std::string text = typed.toStdString();
      const auto start = Clock::now();
      dz::state::AppState::mutate(app.catalogSearchByShop,
                                  [&](auto& byShop) { byShop["shop-1"] = text; });
      benchmark::DoNotOptimize(grid.visibleCount());
      modelFigures.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
}
BENCHMARK(BM_GridModelKeystroke)->Unit(benchmark::kMillisecond)->Iterations(40);

void printFigures(const char* name, const Figures& figures) {
  if (figures.ms.empty()) return;
  std::printf("%s per keystroke: median %.2f ms, p90 %.2f ms, max %.2f ms (%zu keystrokes)\n", name,
              figures.median(), figures.p90(), figures.max(), figures.ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QGuiApplication application(argc, argv);
  QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  return dz::bench::runBenchmarks(argc, argv, [](const dz::bench::RatioReporter&) {
    printFigures("grid QML", gridFigures);
    printFigures("grid model", modelFigures);
    if (modelFigures.median() > 0) {
      std::printf("keystroke grid QML / grid model (medians): %.2f (grid QML %.2f ms, grid model %.2f ms)\n",
                  gridFigures.median() / modelFigures.median(), gridFigures.median(),
                  modelFigures.median());
    }
  });
}
