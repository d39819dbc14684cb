/*
 * Keeps QUTOVU_HOME on the temporary folder between constructor and destructor, resetting AppPaths
 * after each change.
 */
#include "TestHome.h"

#include "core/AppPaths.h"

TestHome::TestHome() : previous_(qgetenv("QUTOVU_HOME"))
{
    qputenv("QUTOVU_HOME", dir_.path().toUtf8());
    AppPaths::reset();
}

TestHome::~TestHome()
{
    if (previous_.isEmpty()) qunsetenv("QUTOVU_HOME");
    else qputenv("QUTOVU_HOME", previous_);
    AppPaths::reset();
}
