#pragma once

// Whether a frame loop runs now, as its last Run event said. The loop sets
// it before it publishes each Run event, so that an engine first made while
// the loop runs (by a listener between frames, by a script thread), which
// joined the Run events after the loop's start went out, still learns of
// it as it joins them.
void SetFrameLoopRunning(bool running);
bool IsFrameLoopRunning();
