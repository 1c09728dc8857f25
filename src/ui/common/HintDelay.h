#pragma once
// The application-wide delay before a hint (tool tip) shows. It is a property of the style,
// so the application's style is wrapped once in a proxy that answers it.

namespace HintDelay {

// Sets the delay for every window of the application, from now on.
void set(int milliseconds);
// The delay in force (the style's own unless set() was called).
int current();

} // namespace HintDelay
