/*
 * Checks that an operator's login marker has one holder at a time, across connections and
 * processes, until it is released or its holder's process dies. p_LineData and LoginMarker::claim
 * answer 0 when the marker was gained and 1 when it is already held, even by the asking
 * connection.
 */
#include "db/DbConnection.h"
#include "db/LoginMarker.h"
#include "TestHome.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(LoginMarker, OneOperatorOnceAcrossConnectionsAndProcesses)
{
    TestHome home;
    DbConnection a(home.file("set.db"));
    DbConnection b(home.file("set.db"));
    EXPECT_EQ(a.scalar("exec p_LineData :U_Name", {"QuTovu张三"}).toInt(), 0);
    EXPECT_EQ(a.scalar("exec p_LineData :U_Name", {"QuTovu张三"}).toInt(), 1);  // held already
    EXPECT_EQ(b.scalar("exec p_LineData :U_Name", {"QuTovu张三"}).toInt(), 1);  // another session
    EXPECT_EQ(b.scalar("exec p_LineData :U_Name", {"QuTovu李四"}).toInt(), 0);
    // A name that looks like a path or a statement is only a name.
    EXPECT_EQ(b.scalar("exec p_LineData :U_Name", {"QuTovu../../x'; drop table t"}).toInt(), 0);

    // Another process holding the marker, then killed with SIGKILL.
    LoginMarker::release(a, "QuTovu张三");
    // The child writes its result here once it has claimed, so the parent's blocking read
    // guarantees the marker is held before a tries it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        DbConnection c(home.file("set.db"));
        const int got = LoginMarker::claim(c, "QuTovu张三");
        char byte = char('0' + got);
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, '0');
    EXPECT_EQ(LoginMarker::claim(a, "QuTovu张三"), 1);
    kill(child, SIGKILL);
    // Reaping the child first ensures it is gone before the claim.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(LoginMarker::claim(a, "QuTovu张三"), 0);
    LoginMarker::releaseAll(a);
    LoginMarker::releaseAll(b);
    EXPECT_EQ(LoginMarker::claim(b, "QuTovu李四"), 0);
    LoginMarker::releaseAll(b);
}
