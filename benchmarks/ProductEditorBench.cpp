// The whole product editor with the snapshot panel, the hint strip and the
// chart (analyser height 0) open: a full paint with every image cached at GUI
// scale 1 and 2; opening it at scale 2 with the image cache emptied, alone and
// with its first full paint; the true first open of a process (each in a child
// process), with and without the warm-up a first instance starts, on a bare X
// server and beside a desktop session's settings owner; one step of a
// resize-corner drag; each beside one drawImageAt of an opaque image
// of the editor's size in the same run. Last, the resident memory one editor
// adds (a counter, not a time).

#include "plugin/editor/KVQqAudioProcessorEditor.h"
#include "plugin/editor/EditorWarmUp.h"
#include "benchmarks/BenchHome.h"
#include "benchmarks/FirstOpenChild.h"
#include "benchmarks/DesktopSettingsOwner.h"
#include "DrawImageBaseline.h"
#include "EditorBench.h"

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <set>
#include <unistd.h>
#include <sys/resource.h>

namespace
{
struct OpenAreas
{
    std::unique_ptr<KVQqPluginInstance> processor;

    explicit OpenAreas (double scale, bool allAreas = true)
    {
        benchHome();
        editorBenchGui();
        processor = std::make_unique<KVQqPluginInstance>();
        auto& s = processor->getProductParams();
        s.setNonAutomatableValue (nullptr, SCALE_FACTOR, scale);
        if (! allAreas)
            return;
        s.setNonAutomatableValue (nullptr, SNAPSHOT_VISIBLE, true);
        s.setNonAutomatableValue (nullptr, ANALYSER_ON_OFF, true);
        s.setNonAutomatableValue (nullptr, ANALYSER_HEIGHT, 0);
        s.setNonAutomatableValue (nullptr, HINTS_VISIBLE, true);
        s.setNonAutomatableValue (nullptr, HINT_DESCRIPTION, "<b>GAIN:</b> output gain");
    }

    std::unique_ptr<KVQqAudioProcessorEditor> open()
    {
        return std::make_unique<KVQqAudioProcessorEditor> (*processor, &processor->getProductParams());
    }
};

// 549 design pixels high with these areas open.
int editorHeight (double scale) { return juce::roundToInt (549 * scale); }

void paintAll (juce::Component& c, juce::Image& target)
{
    juce::Graphics g (target);
    c.paintEntireComponent (g, false);
    benchmark::ClobberMemory();
}

void ProductEditor_FullPaint (benchmark::State& st)
{
    const int scale = (int) st.range (0);
    OpenAreas areas ((double) scale);
    auto editor = areas.open();
    juce::Image target (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    for (auto _ : st)
        paintAll (*editor, target);
}

void emptyImageCache()
{
    juce::ImageCache::releaseUnusedImages();
}

void ProductEditor_OpenAtScale2EmptyCache (benchmark::State& st)
{
    OpenAreas areas (2.0);
    for (auto _ : st)
    {
        auto editor = areas.open();
        benchmark::DoNotOptimize (editor->getHeight());
        st.PauseTiming();
        editor.reset();
        emptyImageCache();
        st.ResumeTiming();
    }
}

// Construction and the first full paint, from an empty image cache.
void ProductEditor_OpenAndPaintEmptyCache (benchmark::State& st)
{
    const int scale = (int) st.range (0);
    OpenAreas areas ((double) scale);
    juce::Image target (juce::Image::ARGB, 1332 * scale, editorHeight (scale), true);
    emptyImageCache();
    for (auto _ : st)
    {
        auto editor = areas.open();
        paintAll (*editor, target);
        st.PauseTiming();
        editor.reset();
        emptyImageCache();
        st.ResumeTiming();
    }
}

// A drag of the resize corner from scale 1 to 1.5 in 20 steps: each step is the
// corner's write of SCALE FACTOR, the editor's resize and layout at the new
// size, and a full paint at that size. The reported time is one step, the mean of the 20.
void ProductEditor_ResizeStep (benchmark::State& st)
{
    constexpr int steps = 20;
    OpenAreas areas (1.0);
    auto editor = areas.open();
    auto& store = areas.processor->getProductParams();
    juce::Image target (juce::Image::ARGB, 1332 * 3 / 2 + 1, editorHeight (1.5) + 1, true);

    int step = 0;
    for (auto _ : st)
    {
        ++step;
        store.setNonAutomatableValue (nullptr, SCALE_FACTOR, 1.0 + 0.5 * (double) step / (double) steps);
        // The store's write leaves the new size to the next message-loop turn;
        // that turn runs this.
        editor->updateSize();
        paintAll (*editor, target);
    }
    // Shows the steps resized the editor: 1998 at scale 1.5.
    st.counters["final_width"] = editor->getWidth();
}

long minorFaults()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Each measured iteration runs seven child processes, each of which makes one
// instance and opens its first editor; the reported time is their median, and
// so is the counter of the pages first written during the open. With desktop,
// the X server has a settings owner, as a desktop session has (see
// DesktopSettingsOwner); without, it is a bare server, where JUCE's first
// Desktop forks.
void ProductEditor_FirstOpen (benchmark::State& st)
{
    const auto scale = juce::String (st.range (0));
    const juce::String warmed = st.range (1) != 0 ? "warmed" : "cold";
    const bool publish = st.range (2) != 0;
    const DesktopSettingsOwner settings (publish);
    if (! settings.hasServer())
    {
        st.SkipWithError ("no X server");
        return;
    }
    if (publish != settings.isPresent())
    {
        st.SkipWithError (publish ? "the X server did not hand over its settings selection"
                                  : "a desktop session owns the X server's settings: no bare-server figure");
        return;
    }
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    for (auto _ : st)
    {
        std::vector<double> times, faults;
        for (int run = 0; run < 7; ++run)
        {
            juce::ChildProcess child;
            if (! child.start (juce::StringArray { self, firstOpenChildFlag, scale, warmed }, juce::ChildProcess::wantStdOut))
                break;
            const auto out = child.readAllProcessOutput();
            const auto value = out.fromFirstOccurrenceOf ("first_open_ms=", false, false);
            if (value.isNotEmpty() && child.getExitCode() == 0)
            {
                times.push_back (value.getDoubleValue());
                faults.push_back (out.fromFirstOccurrenceOf ("page_faults=", false, false).getDoubleValue());
            }
        }
        if (times.size() != 7)
        {
            st.SkipWithError ("a child process failed");
            break;
        }
        std::nth_element (times.begin(), times.begin() + 3, times.end());
        std::nth_element (faults.begin(), faults.begin() + 3, faults.end());
        st.SetIterationTime (times[3] / 1000.0);
        st.counters["page_faults"] = faults[3];
    }
}

void ProductEditor_Baseline_DrawImageAt (benchmark::State& st)
{
    const double scale = (double) st.range (0) / 10.0;
    runDrawImageAtBaseline (st, juce::roundToInt (1332 * scale), editorHeight (scale));
}

size_t residentBytes()
{
    long pages = 0, resident = 0;
    if (auto* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return (size_t) resident * (size_t) sysconf (_SC_PAGESIZE);
}

// Pixel bytes of the images the image cache holds under the ids the editor
// uses (each image counted once, however many ids share it).
double cachedImageMB()
{
    std::set<juce::ImagePixelData*> seen;
    double bytes = 0;
    for (juce::int64 id = 0; id < 512; ++id)
    {
        const auto image = juce::ImageCache::getFromHashCode (id);
        if (! image.isValid() || ! seen.insert (image.getPixelData()).second)
            continue;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        bytes += (double) pixels.lineStride * (double) image.getHeight();
    }
    return bytes / 1.0e6;
}

double heapInUseMB()
{
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd) / 1.0e6;
}

// The resident memory one editor of the default size (1332 x 262 at scale 1)
// adds, from an empty image cache, after construction and a first paint into an
// image made beforehand. Run it alone (--benchmark_filter) for the figure of a
// process's first editor.
void ProductEditor_ResidentMemory (benchmark::State& st)
{
    const int scale = (int) st.range (0);
    OpenAreas areas ((double) scale, false);
    juce::Image target (juce::Image::ARGB, 1332 * scale, 262 * scale, true);
    for (auto _ : st)
    {
        emptyImageCache();
        malloc_trim (0);
        const auto before = residentBytes();
        const auto heapBefore = heapInUseMB();
        auto editor = areas.open();
        paintAll (*editor, target);
        st.counters["added_MB"] = (double) ((long long) residentBytes() - (long long) before) / 1.0e6;
        // Where it went: the heap it holds (the cached images among it, the
        // fonts' copies, the components), and, the rest of added_MB, pages
        // outside malloc (code run for the first time, shared libraries).
        st.counters["cached_images_MB"] = cachedImageMB();
        st.counters["heap_MB"] = heapInUseMB() - heapBefore;
        st.PauseTiming();
        editor.reset();
        st.ResumeTiming();
    }
}
}

BENCHMARK (ProductEditor_Baseline_DrawImageAt)->Arg (10)->Arg (15)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProductEditor_FullPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProductEditor_OpenAtScale2EmptyCache)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (ProductEditor_OpenAndPaintEmptyCache)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (ProductEditor_FirstOpen)
    ->ArgsProduct ({ { 1, 2 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames ({ "scale", "warmed", "desktop" })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
BENCHMARK (ProductEditor_ResizeStep)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (ProductEditor_ResidentMemory)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Iterations (1);

int runFirstOpenChild (int scale, bool warmed)
{
    OpenAreas areas ((double) scale);
    if (warmed && ! EditorWarmUp::waitUntilDone (60000))
        return 1;
    juce::Image target (juce::Image::ARGB, 1332 * scale, editorHeight (scale), true);

    const auto faultsBefore = minorFaults();
    const auto start = std::chrono::steady_clock::now();
    auto editor = areas.open();
    paintAll (*editor, target);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;

    std::printf ("first_open_ms=%.3f page_faults=%ld\n", took.count(), minorFaults() - faultsBefore);
    std::fflush (stdout);
    return 0;
}
