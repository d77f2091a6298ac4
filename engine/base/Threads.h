// Whether this build can start threads. A browser build without shared memory cannot: there, work
// that would go to a worker thread (picture decodes, picture saves) runs on the thread that asks for
// it, and still reports the way it does with a worker.
#pragma once

namespace engine {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreadsAvailable = false;
#else
constexpr bool kThreadsAvailable = true;
#endif

} // namespace engine
