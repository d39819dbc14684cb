/*
 * Logs operators in through Login::login on a started data module and checks what the session, the
 * log and the login markers hold afterwards. A login checks the password, claims a marker for the
 * operator in the account set and then fills the session with rights, warehouses and SMS settings.
 * The marker keeps a second program from using the same operator, so several tests play that
 * program, once with a second connection and once with a forked process. A refusal must leave the
 * current session as it was.
 */
#include "StartupFixture.h"
#include "db/LoginMarker.h"
#include "session/Login.h"
#include "core/IniFile.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "devices/SmsGateway.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <mutex>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class LoginTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
    }
    void TearDown() override
    {
        // The markers are released through the connection that claimed them, so this has to come
        // before the data module is destroyed.
        LoginMarker::releaseAll(dm->ADOConnection1());
        dm.reset();
        StartupFixture::TearDown();
    }
    // Takes the operator from the same list that the login offers. An unknown name is reported as
    // a failure and gives an empty operator, so the test can run on.
    LoginOperator op(const QString& name)
    {
        for (const auto& o : Login::loadOperators(dm->ADOConnection1()))
            if (o.name == name) return o;
        ADD_FAILURE() << "no operator " << name.toStdString();
        return {};
    }
    QString addOperator(const char* name, const char* pw)
    {
        // Operators::save() refuses without this right, and some tests add operators before anyone
        // has logged in.
        session().Popedom[Rights::Setup] = Rights::allRights()[0];  // 操作员设置
        Operators::OperatorEdit e;
        e.name = name;
        e.password = e.confirm = pw;
        return Operators::save(dm->ADOConnection1(), *dm->rmoHelper(), e);
    }
    std::unique_ptr<TDM> dm;
};

}  // namespace

TEST_F(LoginTest, AdminWithEmptyPasswordLogsInAndFillsTheSession)
{
    // The first attempt is refused and must leave the session without an operator, which shows
    // that the password is checked before the session is filled.
    const LoginOutcome wrong = Login::login(*dm, op("admin"), "x", false);
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.message, "您输入的用户密码不正确，请重新输入！");
    EXPECT_EQ(wrong.focus, LoginOutcome::Focus::Password);
    EXPECT_TRUE(session().UseName.isEmpty());

    ASSERT_TRUE(Login::login(*dm, op("admin"), "", false).ok);
    const SessionState& s = session();
    EXPECT_EQ(s.UseName, "admin");
    EXPECT_EQ(s.UseID, "01");
    EXPECT_EQ(s.Popedom[1], QString(65, '1'));
    EXPECT_EQ(s.LoginTime.size(), 19);
    EXPECT_EQ(dm->ADOConnection1().scalar("select count(*) from UseLog where U_Name='admin' and Content='登录程序'").toInt(), 1);
    ASSERT_EQ(goodsCategoryTree().roots().size(), 1u);
    EXPECT_EQ(goodsCategoryTree().roots()[0]->data.NoteName, "所有类型");
}

TEST_F(LoginTest, OperatorRightsCodeAndExactPasswords)
{
    const QString id = addOperator("张三", "pw");
    // The password is written by SQL because save() trims blanks and could not store "pw  ". The
    // same statement sets an id of three characters and a rights string with its first position
    // off.
    dm->ADOConnection1().execute("update Users set U_Pass='pw  ', U_Setup='0111', id='123' where id=:v0", {id});
    EXPECT_FALSE(Login::login(*dm, op("张三"), "pw", false).ok);  // blanks must be typed
    ASSERT_TRUE(Login::login(*dm, op("张三"), "pw  ", false).ok);
    // The session keeps the last two characters of the id, so "123" becomes "23".
    EXPECT_EQ(session().UseID, "23");
    EXPECT_FALSE(Rights::allows(session().Popedom[1], 1));
    EXPECT_TRUE(Rights::allows(session().Popedom[1], 2));
    EXPECT_FALSE(Rights::allows(session().Popedom[2], 1));  // null string: denied
}

TEST_F(LoginTest, MarkerRefusesASecondSessionAndARefusedHandoverKeepsTheSession)
{
    addOperator("张三", "");
    ASSERT_TRUE(Login::login(*dm, op("admin"), "", false).ok);
    // Another program has 张三 logged in.
    DbConnection other(dm->ADOConnection1().path());
    // A result of 0 means that the claim succeeded, and 1 that someone else holds the marker.
    ASSERT_EQ(LoginMarker::claim(other, "QuTovu张三"), 0);
    // The last argument marks a handover, with admin still logged in. The new operator's marker
    // must be won before anything of admin's is given up.
    const LoginOutcome r = Login::login(*dm, op("张三"), "", true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "请选择其它用户，该用户已经登录！");
    EXPECT_EQ(session().UseName, "admin");
    EXPECT_EQ(session().UseID, "01");
    // admin's marker is still held by this program.
    EXPECT_EQ(LoginMarker::claim(other, "QuTovuadmin"), 1);
    // This frees 张三 as well, whose marker the other connection had held since the start of the
    // test, so that the next handover can succeed.
    LoginMarker::releaseAll(other);
    // Handover accepted now: admin's marker is dropped.
    ASSERT_TRUE(Login::login(*dm, op("张三"), "", true).ok);
    EXPECT_EQ(session().UseName, "张三");
    EXPECT_EQ(LoginMarker::claim(other, "QuTovuadmin"), 0);
    LoginMarker::releaseAll(other);
}

TEST_F(LoginTest, WarehousesAndSmsLoginThread)
{
    DbConnection& db = dm->ADOConnection1();
    // Without U_Ware rows the operator gets every warehouse.
    db.execute("delete from U_Ware");
    db.execute("delete from WareBasic");
    db.execute("insert into WareBasic(id,w_name) values('1','总仓')");
    db.execute("insert into WareBasic(id,w_name) values('2','门店')");
    auto gw = std::make_shared<LocalSmsGateway>();
    // The balance of 1234 is reported as 123 further down: a tenth, with the remainder dropped.
    gw->createAccount("shop", "good", 1234);
    setSmsGateway(gw);
    IniFile::sys_Setup().WriteString("SMS", "Net", "127.0.0.1:9");
    db.execute("update SMS_SYS set SMS_Name='shop', SMS_Pass='good', Auto_dl=1");

    // The status text arrives from the SMS login's own thread, so the list is touched only under
    // this mutex.
    std::mutex m;
    QStringList texts;
    auto status = [&](const QString& t) { std::lock_guard<std::mutex> l(m); texts << t; };
    ASSERT_TRUE(Login::login(*dm, op("admin"), "", false, status).ok);
    EXPECT_EQ(session().UseWareList, QStringList({"总仓", "门店"}));
    EXPECT_EQ(session().SmsSetup.Server, "127.0.0.1:9");
    // The login returns without waiting for the SMS thread, so the test polls for up to five
    // seconds. The lock is taken only for each look, or the thread could never add its text.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        { std::lock_guard<std::mutex> l(m); if (!texts.isEmpty()) break; }
        QThread::msleep(10);
    }
    { std::lock_guard<std::mutex> l(m); ASSERT_EQ(texts, QStringList({"短信用户登录成功;剩余条数:123条"})); }
    // Asked directly, without the thread: a known account with a bad password and an unknown
    // account give different messages.
    EXPECT_EQ(Login::smsLoginStatus("s", "shop", "bad"), "短信用户登录失败:密码错误！");
    EXPECT_EQ(Login::smsLoginStatus("s", "nobody", "bad"), "短信用户登录失败:用户名不存在或错误！");
    setSmsGateway(nullptr);
}

TEST_F(LoginTest, ASecondProgramIsRefusedUntilTheFirstEndsEvenByKill)
{
    addOperator("张三", "");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The other program: its own data module on the same account set.
        TDM other;
        // connectTo() needs the set's name from the session inherited through fork, so the session
        // can be reset only after it.
        other.connectTo(session().DataBaseName);
        resetSession();
        const bool ok = Login::login(other, op("张三"), "", false).ok;
        const char byte = ok ? '1' : '0';
        (void)!write(ready[1], &byte, 1);
        // Keeps the process alive, and with it the marker, until the parent kills it.
        pause();
        _exit(0);
    }
    char byte = 0;
    // Waits until the child has tried its login, so the parent's attempt cannot come first. The
    // byte is '1' only if the child got in.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    const LoginOutcome refused = Login::login(*dm, op("张三"), "", false);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "请选择其它用户，该用户已经登录！");
    // SIGKILL gives the child no chance to release anything, so its marker has to vanish with the
    // process. waitpid makes sure that the process is gone before the login is tried again.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(Login::login(*dm, op("张三"), "", false).ok);
}
