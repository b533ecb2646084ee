// Annotations Clang's thread-safety analysis reads (-Wthread-safety); other
// compilers see nothing. Data a mutex guards says so with TANDREL_GUARDED_BY,
// a function that expects the caller to hold it with TANDREL_REQUIRES.
#pragma once

#if defined(__clang__)
#define TANDREL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TANDREL_THREAD_ANNOTATION(x)
#endif

#define TANDREL_CAPABILITY(name) TANDREL_THREAD_ANNOTATION(capability(name))
#define TANDREL_SCOPED_CAPABILITY TANDREL_THREAD_ANNOTATION(scoped_lockable)
#define TANDREL_GUARDED_BY(m) TANDREL_THREAD_ANNOTATION(guarded_by(m))
#define TANDREL_PT_GUARDED_BY(m) TANDREL_THREAD_ANNOTATION(pt_guarded_by(m))
#define TANDREL_REQUIRES(...) TANDREL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define TANDREL_EXCLUDES(...) TANDREL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define TANDREL_ACQUIRE(...) TANDREL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define TANDREL_RELEASE(...) TANDREL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TANDREL_RETURN_CAPABILITY(m) TANDREL_THREAD_ANNOTATION(lock_returned(m))
// For the rare function the analysis cannot follow; say why beside it.
#define TANDREL_NO_THREAD_SAFETY_ANALYSIS TANDREL_THREAD_ANNOTATION(no_thread_safety_analysis)
