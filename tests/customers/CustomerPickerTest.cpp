// The customer picker's search: enabled customers only, the text searched
// literally in code, name, short name and phone, the plate number in the
// repair screens' mode.

#include "ProcFixture.h"

#include "customers/CustomerPicker.h"

class CustomerPickerTest : public ProcFixture {
protected:
    void SetUp() override
    {
        ProcFixture::SetUp();
        db->execute("insert into CustomerBasic(C_id,C_Name,C_NameShort,C_Tel,C_Stop,CarNO,mrsj) values"
                    "('10001','王五50%','WW','13800000001',0,'粤A12345',2),('10002','赵六','ZL','139',1,'',0),"
                    "('10003','王五500','WW5','137',0,'',0)");
    }
    QStringList ids(const ResultSet& rs)
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, "C_ID").toString();
        return out;
    }
};

TEST_F(CustomerPickerTest, SearchFindsEnabledCustomersByLiteralText)
{
    using CustomerPicker::search;
    struct Case {
        const char* text;
        int mode;
        QStringList expected;
    };
    const Case cases[] = {
        {"10001", 0, {"10001"}},
        {"10002", 0, {}},            // disabled, even by its exact code
        {"50%", 0, {"10001"}},       // % is matched literally
        {"王五5", 0, {"10001", "10003"}},
        {"1380000", 0, {"10001"}},
        {"粤A", 0, {}},
        {"粤A", 2, {"10001"}},       // the repair screens search the plate number
    };
    for (const Case& c : cases) EXPECT_EQ(ids(search(*db, c.text, c.mode)), c.expected) << c.text;
    const ResultSet all = search(*db, "  ", 0);
    EXPECT_EQ(all.rowCount(), 5);  // three of the fixture and two enabled here
    const ResultSet one = search(*db, "10001", 2);
    EXPECT_EQ(one.at(0, "mrsjbz").toString(), "批发价格2");
    EXPECT_EQ(one.at(0, "CarNO").toString(), "粤A12345");
    EXPECT_FALSE(ids(CustomerPicker::byType(*db, "'00000001'")).contains("10002"));
}
