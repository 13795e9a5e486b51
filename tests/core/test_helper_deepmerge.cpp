/*
 * Checks a deep merge of JSON values. Objects merge key by key and recursively, while any other
 * pairing (arrays, null, mismatched types) lets the later value replace the earlier one whole.
 * Rows compare compact serialised text, so member order is part of the contract: a key keeps the
 * position of its first appearance. Further tests cover the multi-source form, where later sources
 * win and no sources give null. They also check that the result can be edited without touching the
 * inputs.
 */
#include "core/DeepMerge.h"

#include <QtTest>

namespace boost::json {
// Failure messages show the values.
inline char* toString(const value& v) { return qstrdup(serialize(v).c_str()); }
}  // namespace boost::json

using namespace veltra;

namespace {

// JSON text written with single quotes, which read better in C++ literals.
QByteArray J(const char* text) { return QByteArray(text).replace('\'', '"'); }
// Same quote swap as J, returned as std::string so it can go straight to json::parse or be
// compared with serialize output; an apostrophe inside a value would also become a quote, so texts
// here hold none.
std::string S(const char* text) { return J(text).toStdString(); }

}  // namespace

class TestHelperDeepMerge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mergesTwoSources_data() {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("over");
        QTest::addColumn<QByteArray>("expected");  // compact text: member order counts
        QTest::newRow("objects merge member by member")
            << J("{'a':{'x':1,'y':{'p':1,'q':2}},'b':1}") << J("{'a':{'y':{'q':3},'z':4}}")
            << J("{'a':{'x':1,'y':{'p':1,'q':3},'z':4},'b':1}");
        // Arrays are not merged index by index; even arrays of objects are replaced, so m ends as
        // [{'b':2}], not [{'a':1,'b':2}].
        QTest::newRow("lists are replaced whole")
            << J("{'l':[1,2,3],'m':[{'a':1}]}") << J("{'l':[4],'m':[{'b':2}]}")
            << J("{'l':[4],'m':[{'b':2}]}");
        QTest::newRow("empty list replaces") << J("{'l':[1]}") << J("{'l':[]}")
                                             << J("{'l':[]}");
        // null is a value, not an absence: it overwrites the object, and the key stays in the
        // result.
        QTest::newRow("null overwrites an object") << J("{'a':{'x':1},'b':2}")
                                                   << J("{'a':null}") << J("{'a':null,'b':2}");
        QTest::newRow("object replaces a scalar") << J("{'a':1}") << J("{'a':{'x':1}}")
                                                  << J("{'a':{'x':1}}");
        QTest::newRow("scalar replaces an object") << J("{'a':{'x':1}}") << J("{'a':'t'}")
                                                   << J("{'a':'t'}");
        // Key a keeps slot 0 from base although over lists it after c; the new key c is appended
        // after base's keys, giving a, b, c.
        QTest::newRow("first appearance keeps its place")
            << J("{'a':1,'b':2}") << J("{'c':3,'a':4}") << J("{'a':4,'b':2,'c':3}");
        QTest::newRow("empty over keeps base") << J("{'a':{'x':[1]}}") << J("{}")
                                               << J("{'a':{'x':[1]}}");
        // When either top-level side is not an object, over is taken as is, as in this row and the
        // next two.
        QTest::newRow("non-object over object") << J("{'a':1}") << J("[1,2]")
                                                << J("[1,2]");
        QTest::newRow("object over non-object") << J("5") << J("{'a':1}")
                                                << J("{'a':1}");
        QTest::newRow("top-level null wins") << J("{'a':1}") << J("null") << J("null");
    }
    void mergesTwoSources() {
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, over);
        QFETCH(QByteArray, expected);
        const json::value a = json::parse(base.toStdString());
        const json::value b = json::parse(over.toStdString());
        // The merged result is compared byte for byte as serialised text, which is why expected
        // texts are compact and in exact member order.
        QCOMPARE(QByteArray::fromStdString(json::serialize(deepMerge(a, b))), expected);
        // Sources are untouched.
        QCOMPARE(QByteArray::fromStdString(json::serialize(a)), base);
        // The merge must leave both inputs unchanged; each source is serialised again and compared
        // with the text it was parsed from.
        QCOMPARE(QByteArray::fromStdString(json::serialize(b)), over);
    }

    void laterSourcesWin() {
        const json::value defaults = json::parse(S("{'mode':'classic','colors':{'on':'#0f0','off':'#f00'},'n':1}"));
        const json::value typeDefaults = json::parse(S("{'colors':{'on':'#00f'},'extra':[1]}"));
        const json::value record = json::parse(S("{'colors':{'off':null},'n':2,'extra':[2,3]}"));
        // Three sources fold left to right, so colors goes {'on':'#0f0','off':'#f00'}, then
        // {'on':'#00f','off':'#f00'}, then {'on':'#00f','off':null}. Meanwhile n becomes 2, extra
        // is replaced by [2,3], and mode survives from defaults alone.
        QCOMPARE(json::serialize(deepMerge({defaults, typeDefaults, record})),
                 S("{'mode':'classic','colors':{'on':'#00f','off':null},'n':2,'extra':[2,3]}"));
        const std::vector<json::value> sources{defaults, typeDefaults, record};
        // The span overload and the initialiser-list overload must give equal results for the same
        // sources.
        QCOMPARE(deepMerge(std::span<const json::value>(sources)), deepMerge({defaults, typeDefaults, record}));
        // With no sources at all the result is null, not an empty object.
        QVERIFY(deepMerge(std::span<const json::value>()).is_null());
    }

    void resultSharesNothingWithSources() {
        const json::object base = json::parse(S("{'a':{'list':[1,{'k':1}]}}")).as_object();
        const json::object over = json::parse(S("{'b':{'c':{'d':1}}}")).as_object();
        json::object merged = deepMerge(base, over);
        // These edits reach into a nested array element and a two-level object of the result; the
        // checks below show base and over kept their old values, so no children are shared.
        merged["a"].as_object()["list"].as_array()[1].as_object()["k"] = 9;
        merged["b"].as_object()["c"].as_object()["d"] = 9;
        QCOMPARE(json::serialize(base), S("{'a':{'list':[1,{'k':1}]}}"));
        QCOMPARE(json::serialize(over), S("{'b':{'c':{'d':1}}}"));
    }
};

QTEST_GUILESS_MAIN(TestHelperDeepMerge)
#include "test_helper_deepmerge.moc"
