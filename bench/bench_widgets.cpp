// The widget tree's per-frame work on a tree of 500 widgets: ten top-level
// panels side by side over a 1024x768 screen, each with 49 small children.
// Every widget fills its bounds with a colour, so a redraw is 50 or 500 fills
// into a memory image through Graphics.

#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace FrameworkX;

namespace
{

class Tile : public Widget
{
public:
    Tile(int x, int y, int w, int h, const Color& color) : mColor(color)
    {
        mX = x;
        mY = y;
        mWidth = w;
        mHeight = h;
    }
    void Update() override
    {
        Widget::Update();
        ++mTicks;
    }
    void Draw(Graphics* g) override
    {
        g->SetColor(mColor);
        g->FillRect(0, 0, mWidth, mHeight);
    }

    Color mColor;
    int mTicks = 0;
};

class Tree
{
public:
    static constexpr int kPanels = 10;
    static constexpr int kChildren = 49;

    Tree()
    {
        mScreen.Allocate(1024, 768);
        mManager.SetCoordinateMapping(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
        mManager.mScreenImage = &mScreen;
        const int pw = 1024 / 5;
        const int ph = 768 / 2;
        for (int p = 0; p < kPanels; ++p)
        {
            auto panel = std::make_unique<Tile>((p % 5) * pw, (p / 5) * ph, pw, ph,
                                                Color(40 + p * 20, 60, 90));
            mManager.AddChild(panel.get());
            const int cw = pw / 7;
            const int ch = ph / 7;
            for (int c = 0; c < kChildren; ++c)
            {
                auto child = std::make_unique<Tile>((c % 7) * cw + 1, (c / 7) * ch + 1, cw - 2,
                                                    ch - 2, Color(200, 30 + c * 4, 50, 160));
                panel->AddChild(child.get());
                mLeaves.push_back(child.get());
                mWidgets.push_back(std::move(child));
            }
            mWidgets.push_back(std::move(panel));
        }
        mManager.RenderDirty();
    }
    ~Tree() { mManager.RemoveAllChildren(false, true); }

    MemoryImage mScreen;
    WidgetManager mManager;
    std::vector<std::unique_ptr<Tile>> mWidgets;
    std::vector<Tile*> mLeaves;
};

// One fixed update over the whole tree.
void BM_UpdatePass500(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.mManager.RunUpdatePass());
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_UpdatePass500);

// One widget changed: its panel (50 widgets) is redrawn.
void BM_RedrawOneDirtyPanel(benchmark::State& state)
{
    Tree tree;
    size_t i = 0;
    for (auto _ : state)
    {
        tree.mLeaves[i++ % tree.mLeaves.size()]->Invalidate();
        benchmark::DoNotOptimize(tree.mManager.RenderDirty());
    }
}
BENCHMARK(BM_RedrawOneDirtyPanel);

// The whole tree dirty (a screen switch or display change): 500 fills.
void BM_RedrawWholeTree500(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state)
    {
        tree.mManager.InvalidateTree();
        benchmark::DoNotOptimize(tree.mManager.RenderDirty());
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_RedrawWholeTree500);

} // namespace

BENCHMARK_MAIN();
