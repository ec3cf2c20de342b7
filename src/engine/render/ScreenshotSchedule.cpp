/*
 * Turns command-line requests into a list of timed screenshots and writes each one when its time
 * arrives. Parse checks the text and hands it to Add, which keeps the list sorted by time; Due and
 * OnFrameRendered apply the same time test to it. A shot ends up either taken or failed and is
 * then skipped for good.
 */
#include "engine/render/ScreenshotSchedule.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/Chars.h"
#include "engine/Log.h"
#include "engine/render/Renderer.h"

namespace engine {

bool ScreenshotSchedule::Parse(const std::string& option, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "--screenshot '" + option + "': " + why;
        return false;
    };
    // The first colon splits the text, so later ones stay in the path: "2.5:C:/a.png" gives 2.5
    // and "C:/a.png".
    const std::size_t colon = option.find(':');
    if (colon == std::string::npos) return fail("expected T:FILE.png");
    double time = 0.0;
    const char* begin = option.data();
    const char* end = option.data() + colon;
    auto [ptr, ec] = engine::FromChars(begin, end, time);
    // The number must reach right up to the colon, so "2s:a.png" is refused, as are infinities and
    // NaN.
    if (colon == 0 || ec != std::errc() || ptr != end || !std::isfinite(time) || time < 0)
        return fail("the time must be a number of seconds, 0 or more");
    std::string path = option.substr(colon + 1);
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A bare ".png" has no name and is refused. The lowercase text serves only this check; the
    // path keeps its case.
    if (lower.size() <= 4 || lower.compare(lower.size() - 4, 4, ".png") != 0)
        return fail("the file must end in .png");
    Add(time, std::move(path));
    return true;
}

void ScreenshotSchedule::Add(double time, std::string path) {
    m_shots.push_back(Shot{time, std::move(path)});
    // Shots with equal times stay in the order they were added.
    std::stable_sort(m_shots.begin(), m_shots.end(),
                     [](const Shot& a, const Shot& b) { return a.time < b.time; });
}

bool ScreenshotSchedule::Due(double unscaledTime) const {
    // A shot at 1.0 is due at 0.9999995, since adding the tolerance gives 1.0000005.
    return std::any_of(m_shots.begin(), m_shots.end(), [&](const Shot& s) {
        return !s.taken && !s.failed && unscaledTime + kTimeTolerance >= s.time;
    });
}

// Several shots due at once are all written from the same frame. A failed one is not retried.
int ScreenshotSchedule::OnFrameRendered(Renderer& renderer, double unscaledTime) {
    int written = 0;
    for (Shot& s : m_shots) {
        if (s.taken || s.failed || unscaledTime + kTimeTolerance < s.time) continue;
        std::string error;
        if (renderer.SaveScreenshot(s.path, &error)) {
            s.taken = true;
            ++written;
        } else {
            s.failed = true;
            Log::Error("[Screenshot] " + error);
        }
    }
    return written;
}

// True for an empty schedule as well.
bool ScreenshotSchedule::Done() const {
    return std::all_of(m_shots.begin(), m_shots.end(),
                       [](const Shot& s) { return s.taken || s.failed; });
}

}  // namespace engine
