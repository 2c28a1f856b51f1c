// What the accessibility bus carries during a polish run on the simulated instrument at its
// real speed, with the window shown (offscreen) and the platform's accessibility switched on as
// a screen reader switches it on: the events the program raises, how many come from controls
// nobody can see, and how many a second.
//
// Two runs of equal length: first with the window's labels unnamed, as Qt leaves them (each new
// text of a label is then announced, shown or not: how the window was before its labels were
// quieted), then as the window is built.
//
//   bench_accessibility_events [--quick]     two 40 s runs; --quick: two 10 s runs
#include "bench/bench_main.h"
#include "bench/bench_window.h"
#include "tests/support/accessibility_listener.h"
#include "ui/main_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <map>

namespace {

using namespace velmar;

void report(const char* title, const test::AccessibilityListener& listener, double seconds)
{
    std::map<int, int> byType;
    for (const auto& e : listener.events)
        ++byType[e.type];
    std::printf("%s: %lld events in %.0f s (%.1f a second), %lld from hidden controls\n", title,
                static_cast<long long>(listener.events.size()), seconds, listener.events.size() / seconds,
                static_cast<long long>(listener.countFromHidden()));
    for (const auto& [type, count] : byType)
        std::printf("    event 0x%04x: %d\n", type, count);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::BenchApplication app(argc, argv);
    const int runSeconds = app.quick() ? 10 : 40;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    bench::SimulatedBench rig;  // real motion speed
    bench::BenchWindow window;
    TForm1& form = window.form;
    form.Edit1->clear();
    form.Edit2->clear();
    form.Edit3->clear();

    const auto run = [&](const char* title) {
        test::AccessibilityListener listener;
        QTimer::singleShot(runSeconds * 1000, &form, [&] { form.BitBtn1->click(); });
        bench::clickAndWait(form, form.BitBtn1);  // returns when the run has wound down
        report(title, listener, runSeconds);
    };

    const QList<QLabel*> labels = form.centralWidget()->findChildren<QLabel*>();
    QHash<QLabel*, QString> names;
    for (QLabel* label : labels) {
        names[label] = label->accessibleName();
        label->setAccessibleName(QString());
    }
    run("labels unnamed, as Qt leaves them");
    for (QLabel* label : labels)
        label->setAccessibleName(names[label]);
    run("as built");
    form.close();
    return 0;
}
