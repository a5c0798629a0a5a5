// A form of 300 controls, as the program rebuilds such windows while the user moves through the
// navigation tree, against plain Qt code doing the same in the same run (offscreen platform).
//
// Build: our side reads the form text (panels nested four deep with mixed Align, holding labels,
// edits and buttons), creates the widgets, aligns and shows the form; the yardstick builds the
// same widget tree with the geometry our alignment gave, and shows it. Target: at most 2x.
// Resize: the window is resized and the event loop runs until idle (layout and painting); the
// yardstick is the same tree under nested Qt box layouts. Target: at most 1.2x.
//
// Each iteration runs the yardstick beside our code, so both meet the same load on the machine;
// times are the thread's CPU time, and the counters give the best run of each, their ratio and
// the ratio of the means. Which side resizes first alternates, and the heap keeps what it frees
// (see main): otherwise the second window's new backing store lands on fresh pages and that side
// alone pays the page faults.
#include "platform/classes/treader.h"
#include "platform/core/streamstring.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/tcolor.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDebug>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using namespace kiv;

constexpr int kControls = 300;
constexpr QSize kLarge {1600, 1340};
constexpr QSize kSmall {1500, 1240};

enum class Kind { Panel, Label, Edit, Button };

struct Node
{
    Kind kind = Kind::Panel;
    QString name;
    TAlign align = alNone;
    // The kept height (alTop, alBottom) or width (alLeft, alRight).
    int size = 0;
    QString text;
    std::vector<Node> children;
    // Where our alignment put it in its parent, for the fixed-geometry yardstick.
    QRect rect;

    Node(Kind k, QString n, TAlign a, int s = 0, QString t = {})
        : kind(k)
        , name(std::move(n))
        , align(a)
        , size(s)
        , text(std::move(t))
    { }
};

struct Slot
{
    TAlign align;
    int size;
};

// The panels of each level: vertical, horizontal, vertical, horizontal. Every panel's controls fit
// in it at both window sizes, so that Qt's layouts and our alignment agree on every place.
const std::vector<std::vector<Slot>> kLevels {
    {{alTop, 410}, {alClient, 0}, {alBottom, 410}},
    {{alLeft, 420}, {alClient, 0}},
    {{alTop, 203}, {alClient, 0}},
    {{alClient, 0}, {alRight, 300}},
};

int countPanels(std::size_t level = 0)
{
    if (level == kLevels.size())
        return 0;
    return int(kLevels[level].size()) * (1 + countPanels(level + 1));
}

// Labels and edits stack from the top, buttons from the bottom. Edits keep the height their
// AutoSize gives them.
Node leaf(int index)
{
    switch (index % 3) {
    case 0:
        return {Kind::Label, QStringLiteral("Label%1").arg(index), alTop, 13,
            QStringLiteral("Метка %1").arg(index)};
    case 1:
        return {Kind::Edit, QStringLiteral("Edit%1").arg(index), alTop, 21,
            QStringLiteral("Поле %1").arg(index)};
    default:
        return {Kind::Button, QStringLiteral("Button%1").arg(index), alBottom, 19,
            QStringLiteral("Кнопка %1").arg(index)};
    }
}

void addPanels(Node &parent, std::size_t level, int &panelNo, int &leafNo, int &leavesLeft,
    int &leafPanelsLeft)
{
    for (const Slot &slot : kLevels[level]) {
        Node panel {Kind::Panel, QStringLiteral("Panel%1").arg(++panelNo), slot.align, slot.size};
        if (level + 1 < kLevels.size()) {
            addPanels(panel, level + 1, panelNo, leafNo, leavesLeft, leafPanelsLeft);
        } else {
            const int count = leavesLeft / leafPanelsLeft--;
            leavesLeft -= count;
            for (int i = 0; i < count; ++i)
                panel.children.push_back(leaf(++leafNo));
        }
        parent.children.push_back(std::move(panel));
    }
}

Node makeTree()
{
    Node form {Kind::Panel, QStringLiteral("Form300"), alNone};
    int panelNo = 0;
    int leafNo = 0;
    int leafPanels = 1;
    for (const auto &level : kLevels)
        leafPanels *= int(level.size());
    int leavesLeft = kControls - countPanels();
    addPanels(form, 0, panelNo, leafNo, leavesLeft, leafPanels);
    return form;
}

const char *alignName(TAlign align)
{
    static const char *const names[]
        = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
    return names[align];
}

const char *className(Kind kind)
{
    switch (kind) {
    case Kind::Panel:
        return "TPanel";
    case Kind::Label:
        return "TLabel";
    case Kind::Edit:
        return "TEdit";
    case Kind::Button:
        return "TButton";
    }
    return "";
}

void writeNode(const Node &node, int depth, QString &out)
{
    const QString pad(depth * 2, QLatin1Char(' '));
    out += pad
        + QStringLiteral("object %1: %2\r\n").arg(node.name, QLatin1String(className(node.kind)));
    const bool tall = node.align == alTop || node.align == alBottom;
    out += pad + QStringLiteral("  Left = 0\r\n");
    out += pad + QStringLiteral("  Top = 0\r\n");
    out += pad + QStringLiteral("  Width = %1\r\n").arg(tall || node.size == 0 ? 100 : node.size);
    out += pad + QStringLiteral("  Height = %1\r\n").arg(!tall || node.size == 0 ? 100 : node.size);
    out += pad + QStringLiteral("  Align = %1\r\n").arg(QLatin1String(alignName(node.align)));
    switch (node.kind) {
    case Kind::Panel:
        out += pad + QStringLiteral("  Caption = ''\r\n");
        break;
    case Kind::Label:
        out += pad + QStringLiteral("  AutoSize = False\r\n");
        out += pad + QStringLiteral("  Caption = '%1'\r\n").arg(node.text);
        break;
    case Kind::Edit:
        out += pad + QStringLiteral("  Text = '%1'\r\n").arg(node.text);
        break;
    case Kind::Button:
        out += pad + QStringLiteral("  Caption = '%1'\r\n").arg(node.text);
        break;
    }
    for (const Node &child : node.children)
        writeNode(child, depth + 1, out);
    out += pad + QStringLiteral("end\r\n");
}

QString formText(const Node &tree)
{
    QString out = QStringLiteral("object %1: TForm\r\n  Left = 0\r\n  Top = 0\r\n"
                                 "  ClientWidth = %2\r\n  ClientHeight = %3\r\n")
                      .arg(tree.name)
                      .arg(kLarge.width())
                      .arg(kLarge.height());
    for (const Node &child : tree.children)
        writeNode(child, 1, out);
    return out + QStringLiteral("end\r\n");
}

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double timed(const std::function<void()> &work)
{
    const double start = threadSeconds();
    work();
    return threadSeconds() - start;
}

// Our runs and the yardstick's, side by side: the best of each, their ratio, and the means.
struct Comparison
{
    double best = 0;
    double qtBest = 0;
    double sum = 0;
    double qtSum = 0;
    int runs = 0;

    void add(benchmark::State &state, double ours, double qt)
    {
        state.SetIterationTime(ours);
        best = runs == 0 ? ours : std::min(best, ours);
        qtBest = runs == 0 ? qt : std::min(qtBest, qt);
        sum += ours;
        qtSum += qt;
        ++runs;
    }
    void report(benchmark::State &state) const
    {
        if (runs == 0)
            return;
        state.counters["best_ms"] = best * 1e3;
        state.counters["qt_ms"] = qtBest * 1e3;
        state.counters["x_qt"] = best / qtBest;
        state.counters["x_qt_mean"] = sum / qtSum;
    }
};

// Everything pending, deferred deletes included: nothing one side left is counted for the other.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What showing or resizing a window causes: the window system's events, then every posted event
// (layout requests, repaints).
void finishShowing()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// ---- our side

TCustomForm *readForm(const QString &text)
{
    TStringStream input(text);
    TReader reader(&input);
    return static_cast<TCustomForm *>(reader.ReadRootComponent(nullptr));
}

TCustomForm *buildForm(const QString &text)
{
    TCustomForm *form = readForm(text);
    form->Show();
    finishShowing();
    return form;
}

int countControls(TWinControl *parent)
{
    int count = 0;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        ++count;
        TControl *child = parent->Controls(i);
        if (child->InheritsFrom(TWinControl::classInfo()))
            count += countControls(static_cast<TWinControl *>(child));
    }
    return count;
}

// The geometry our alignment gives each control, taken once for the fixed-geometry yardstick.
void takeGeometry(Node &node, TWinControl *control)
{
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        TControl *child = control->Controls(int(i));
        node.children[i].rect = child->BoundsRect().toQRect();
        if (node.children[i].kind == Kind::Panel)
            takeGeometry(node.children[i], static_cast<TWinControl *>(child));
    }
}

// ---- the yardsticks

QWidget *qtWidget(const Node &node, QWidget *parent)
{
    switch (node.kind) {
    case Kind::Panel: {
        auto *frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        return frame;
    }
    case Kind::Label:
        return new QLabel(node.text, parent);
    case Kind::Edit:
        return new QLineEdit(node.text, parent);
    case Kind::Button:
        return new QPushButton(node.text, parent);
    }
    return nullptr;
}

void buildFixed(const Node &node, QWidget *parent)
{
    for (const Node &child : node.children) {
        QWidget *widget = qtWidget(child, parent);
        widget->setGeometry(child.rect);
        buildFixed(child, widget);
    }
}

std::unique_ptr<QWidget> buildQtFixed(const Node &tree)
{
    auto top = std::make_unique<QWidget>();
    top->resize(kLarge);
    buildFixed(tree, top.get());
    top->show();
    finishShowing();
    return top;
}

// Our Align as box layouts: the start side in order, the client stretched (or a stretch), the
// end side from the outside in.
void buildLaidOut(const Node &node, QWidget *parent)
{
    const bool across = std::any_of(node.children.begin(), node.children.end(),
        [](const Node &child) { return child.align == alLeft || child.align == alRight; });
    auto *layout = new QBoxLayout(across ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    std::vector<QWidget *> ends;
    bool client = false;
    for (const Node &child : node.children) {
        QWidget *widget = qtWidget(child, parent);
        if (child.kind == Kind::Panel)
            buildLaidOut(child, widget);
        if (child.align == alTop || child.align == alBottom)
            widget->setFixedHeight(child.size);
        else if (child.align == alLeft || child.align == alRight)
            widget->setFixedWidth(child.size);
        if (child.align == alClient) {
            layout->addWidget(widget, 1);
            client = true;
        } else if (child.align == alTop || child.align == alLeft) {
            layout->addWidget(widget);
        } else {
            ends.push_back(widget);
        }
    }
    if (!client)
        layout->addStretch(1);
    for (auto it = ends.rbegin(); it != ends.rend(); ++it)
        layout->addWidget(*it);
    parent->setLayout(layout);
}

std::unique_ptr<QWidget> buildQtLaidOut(const Node &tree)
{
    auto top = std::make_unique<QWidget>();
    buildLaidOut(tree, top.get());
    top->resize(kLarge);
    top->show();
    finishShowing();
    return top;
}

// Pairs the panels of our form with the yardstick's widgets in tree order and counts those whose
// geometry differs: both sides must have done the same layout.
int layoutMismatches(const Node &node, TWinControl *ours, QWidget *theirs)
{
    int mismatches = 0;
    const QList<QWidget *> widgets = theirs->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        TControl *child = ours->Controls(int(i));
        QWidget *widget = widgets.value(qsizetype(i));
        if (!widget || child->BoundsRect().toQRect() != widget->geometry()) {
            // KIV_BENCH_DEBUG=1 names each control placed differently.
            if (std::getenv("KIV_BENCH_DEBUG"))
                qWarning() << child->Name() << child->BoundsRect().toQRect()
                           << (widget ? widget->geometry() : QRect());
            ++mismatches;
            continue;
        }
        if (node.children[i].kind == Kind::Panel)
            mismatches
                += layoutMismatches(node.children[i], static_cast<TWinControl *>(child), widget);
    }
    return mismatches;
}

int visibleWidgets(QWidget *top)
{
    const QList<QWidget *> all = top->findChildren<QWidget *>();
    return int(std::count_if(all.begin(), all.end(), [](QWidget *w) { return w->isVisible(); }));
}

struct Fixture
{
    Node tree = makeTree();
    QString text = formText(tree);
    Fixture()
    {
        TCustomForm *form = buildForm(text);
        if (countControls(form) != kControls)
            qFatal("the form has %d controls, not %d", countControls(form), kControls);
        takeGeometry(tree, form);
        form->Free();
        settle();
    }
};

Fixture &fixture()
{
    static Fixture made;
    return made;
}

void BM_BuildForm300(benchmark::State &state)
{
    Fixture &f = fixture();
    Comparison runs;
    for (auto _ : state) {
        std::unique_ptr<QWidget> plain;
        const double qt = timed([&] { plain = buildQtFixed(f.tree); });
        plain.reset();
        settle();
        TCustomForm *form = nullptr;
        runs.add(state, timed([&] { form = buildForm(f.text); }), qt);
        form->Free();
        settle();
    }
    runs.report(state);
}
BENCHMARK(BM_BuildForm300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void resizeTo(QWidget *window, const QSize &size)
{
    window->resize(size);
    finishShowing();
}

void BM_ResizeForm300(benchmark::State &state)
{
    Fixture &f = fixture();
    std::unique_ptr<QWidget> plain = buildQtLaidOut(f.tree);
    TCustomForm *form = buildForm(f.text);
    QWidget *window = form->Handle();
    if (visibleWidgets(window) != kControls || visibleWidgets(plain.get()) != kControls) {
        state.SkipWithError("the windows do not show one widget per control");
        return;
    }
    // Both sizes once before timing: the first paint at a size fills caches on either side.
    for (const QSize &size : {kSmall, kLarge}) {
        resizeTo(plain.get(), size);
        resizeTo(window, size);
    }
    Comparison runs;
    Comparison grows;
    Comparison shrinks;
    bool small = false;
    int run = 0;
    for (auto _ : state) {
        small = !small;
        const QSize size = small ? kSmall : kLarge;
        // A shrink and a grow with the yardstick first, then both with ours first.
        const bool qtFirst = (run++ / 2) % 2 == 0;
        double qt = 0;
        double ours = 0;
        for (int side = 0; side < 2; ++side) {
            settle();
            if ((side == 0) == qtFirst)
                qt = timed([&] { resizeTo(plain.get(), size); });
            else
                ours = timed([&] { resizeTo(window, size); });
        }
        runs.add(state, ours, qt);
        (small ? shrinks : grows).add(state, ours, qt);
        if (form->ClientWidth() != size.width() || plain->width() != size.width()) {
            state.SkipWithError("a window did not take its new size");
            break;
        }
    }
    runs.report(state);
    state.counters["x_qt_grow"] = grows.sum / grows.qtSum;
    state.counters["x_qt_shrink"] = shrinks.sum / shrinks.qtSum;
    state.counters["layout_mismatches"] = layoutMismatches(f.tree, form, plain.get());
    form->Free();
    plain.reset();
    settle();
}
BENCHMARK(BM_ResizeForm300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifdef __GLIBC__
    // A resize makes each window a new backing store of several megabytes. By default glibc
    // hands such blocks back to the system when freed, so one side's next image is fresh pages
    // to fault in while the other reuses memory: growing measured 3-5x for whichever window
    // resized second. Keeping freed memory lets both sides reuse it alike.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
#endif
    QApplication app(argc, argv);
    const QPalette palette = kiv::classicPalette();
    kiv::setColorPalette(&palette);
    QApplication::setPalette(palette);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    kiv::InitFormsLayer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kiv::DoneFormsLayer();
    kiv::setColorPalette(nullptr);
    return 0;
}
