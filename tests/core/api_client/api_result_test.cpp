// The result values, the exception kinds, the repository frame and the reading of error bodies.

#include "core/api_client/api_result.h"
#include "core/api_client/error_body.h"
#include "core/api_client/repository_frame.h"

#include "api_test_support.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using velmo::testing::apiFailure;

TEST(ApiResultTest, ComparesAndHashesByContent)
{
    using Failure = ApiResult<QString>;
    const Failure base(
        apiFailure(QStringLiteral("m"), ApiFailureReason::serverError, 500, QStringLiteral("C")));
    EXPECT_EQ(base, Failure(apiFailure(QStringLiteral("m"), ApiFailureReason::serverError, 500,
                                       QStringLiteral("C"))));
    EXPECT_EQ(qHash(base),
              qHash(Failure(apiFailure(QStringLiteral("m"), ApiFailureReason::serverError, 500,
                                       QStringLiteral("C")))));
    for (const Failure &other :
         {Failure(apiFailure(QStringLiteral("n"), ApiFailureReason::serverError, 500,
                             QStringLiteral("C"))),
          Failure(
              apiFailure(QStringLiteral("m"), ApiFailureReason::unknown, 500, QStringLiteral("C"))),
          Failure(apiFailure(QStringLiteral("m"), ApiFailureReason::serverError, 502,
                             QStringLiteral("C"))),
          Failure(apiFailure(QStringLiteral("m"), ApiFailureReason::serverError, std::nullopt,
                             QStringLiteral("C"))),
          Failure(apiFailure(QStringLiteral("m"), ApiFailureReason::serverError, 500)),
          Failure::success(QStringLiteral("m"))})
        EXPECT_NE(base, other) << other.toString().toStdString();

    using Lists = ApiResult<QList<qint64>>;
    EXPECT_EQ(Lists::success({1, 2}), Lists::success({1, 2}));
    EXPECT_EQ(qHash(Lists::success({1, 2})), qHash(Lists::success({1, 2})));
    EXPECT_NE(Lists::success({1, 2}), Lists::success({2, 1}));

    // Maps compare in any key order, lists in order, nested values likewise.
    using Json = ApiResult<json::Value>;
    const Json ab =
        Json::success(json::Object{{"a", 1}, {"b", json::Array{1, json::Object{{"c", true}}}}});
    const Json ba =
        Json::success(json::Object{{"b", json::Array{1, json::Object{{"c", true}}}}, {"a", 1}});
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(qHash(ab), qHash(ba));
    EXPECT_NE(ab, Json::success(
                      json::Object{{"a", 1}, {"b", json::Array{json::Object{{"c", true}}, 1}}}));
}

TEST(ApiResultTest, WritesTheTextForms)
{
    EXPECT_EQ(ApiResult<QString>::success(QStringLiteral("hi")).toString(),
              QStringLiteral("ApiResult<QString>.success(data: hi)"));
    EXPECT_EQ(ApiResult<QList<qint64>>::success({1, 2}).toString(),
              QStringLiteral("ApiResult<QList<qint64>>.success(data: [1, 2])"));
    EXPECT_EQ(ApiResult<std::optional<QString>>::success(std::nullopt).toString(),
              QStringLiteral("ApiResult<QString?>.success(data: null)"));
    EXPECT_EQ(
        ApiResult<QString>(apiFailure(QStringLiteral("未知错误"), ApiFailureReason::serverRejected))
            .toString(),
        QStringLiteral(
            "ApiResult<QString>.failure(message: 未知错误, reason: ApiFailureReason.serverRejected, "
            "statusCode: null, code: null)"));
    EXPECT_EQ(ApiResult<bool>(apiFailure(QStringLiteral("gone"), ApiFailureReason::unauthorized,
                                         403, QStringLiteral("NO")))
                  .toString(),
              QStringLiteral(
                  "ApiResult<bool>.failure(message: gone, reason: ApiFailureReason.unauthorized, "
                  "statusCode: 403, code: NO)"));
}

TEST(ApiResultTest, ExceptionKindsCarryTheirPrefixes)
{
    EXPECT_EQ(PlainException(QStringLiteral("FAILED")).toString(),
              QStringLiteral("Exception: FAILED"));
    EXPECT_EQ(BadStateException(QStringLiteral("no status")).toString(),
              QStringLiteral("Bad state: no status"));
    const ApiException api(QStringLiteral("请求已取消"));
    EXPECT_EQ(api.toString(), QStringLiteral("ApiException: 请求已取消"));
    EXPECT_EQ(QString::fromUtf8(api.what()), api.toString());
    EXPECT_EQ(api.message(), QStringLiteral("请求已取消"));
}

TEST(ApiResultTest, DataOrThrowGivesTheDataOrTheFailuresMessage)
{
    EXPECT_EQ(ApiResult<int>::success(3).dataOrThrow(), 3);
    try {
        ApiResult<int>(
            apiFailure(QStringLiteral("网络连接失败"), ApiFailureReason::networkUnreachable))
            .dataOrThrow();
        ADD_FAILURE() << "no exception";
    } catch (const ApiException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("网络连接失败"));
    }
}

TEST(ApiResultTest, DecodesAnEnvelopeWithoutCallingParseOnNull)
{
    int calls = 0;
    const ApiParse<std::optional<QString>> parse = [&](const json::Value &) {
        ++calls;
        return std::optional<QString>(QStringLiteral("x"));
    };
    EXPECT_EQ(ApiResult<std::optional<QString>>::fromJson(
                  json::Object{{"success", true}, {"data", nullptr}}, parse),
              ApiResult<std::optional<QString>>::success(std::nullopt));
    EXPECT_EQ(calls, 0);
    const ApiParse<QString> text = [](const json::Value &value) {
        return json::toQString(value.as_string());
    };
    EXPECT_THROW(ApiResult<QString>::fromJson(json::Object{{"success", true}}, text),
                 json::TypeError);
    EXPECT_EQ(ApiResult<QString>::fromJson(json::Object{{"success", "true"}, {"data", "x"}}, text),
              ApiResult<QString>(
                  apiFailure(QStringLiteral("未知错误"), ApiFailureReason::serverRejected)));
}

TEST(ErrorBodyTest, FindsTheServersMessage)
{
    struct Case
    {
        const char *body;
        std::optional<QString> message;
    };
    const QList<Case> cases = {
        {R"({"message":"m","error":"e"})", QStringLiteral("m")},
        {R"({"message":"","error":{"message":"inner"}})", QStringLiteral("inner")},
        {R"({"error":{"issues":[{"path":[],"message":"Required"}]}})", QStringLiteral("Required")},
        {R"({"error":{"issues":[{"message":"Too long","path":["title"]}]}})",
         QStringLiteral("title: Too long")},
        {R"({"error":{"issues":[{"message":""}]}})", std::nullopt},
        {R"({"error":{"issues":[]}})", std::nullopt},
        {R"({"error":42})", std::nullopt},
        {R"({"code":"X"})", std::nullopt},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.body);
        EXPECT_EQ(
            error_body::messageFromAnswer({{"Content-Type", "application/json"}}, testCase.body),
            testCase.message);
    }
    EXPECT_EQ(error_body::messageFromText(QStringLiteral("plain words")),
              QStringLiteral("plain words"));
    EXPECT_EQ(error_body::messageFromText(QStringLiteral("[1]")), QStringLiteral("[1]"));
    EXPECT_EQ(error_body::messageFromText(QStringLiteral(R"({"error":"e"})")), std::nullopt);
    EXPECT_EQ(error_body::apiErrorCode(R"({"code":" A_B "})"), QStringLiteral("A_B"));
    EXPECT_EQ(error_body::apiErrorCode(R"({"code":7})"), std::nullopt);
    EXPECT_EQ(error_body::apiErrorCode("not json"), std::nullopt);
}

TEST(RepositoryFrameTest, AppliesTheFailureActionsAndTheCancellationRule)
{
    const ApiResult<int> emptyMessage(apiFailure(QString(), ApiFailureReason::unknown));
    const ApiResult<int> withMessage(
        apiFailure(QStringLiteral("server says no"), ApiFailureReason::serverRejected));
    try {
        dataOrThrowMessage(emptyMessage, QStringLiteral("FAILED_TO_LOAD"));
        ADD_FAILURE() << "no exception";
    } catch (const PlainException &error) {
        EXPECT_EQ(error.toString(), QStringLiteral("Exception: FAILED_TO_LOAD"));
    }
    try {
        dataOrThrowMessage(withMessage, QStringLiteral("FAILED_TO_LOAD"));
        ADD_FAILURE() << "no exception";
    } catch (const PlainException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("server says no"));
    }
    EXPECT_EQ(dataOrThrowMessage(ApiResult<int>::success(5)), 5);

    CancelToken token;
    EXPECT_NO_THROW(throwIfCancelled(token));
    token.cancel();
    EXPECT_THROW(throwIfCancelled(token), RequestCancelledError);
    EXPECT_NO_THROW(throwIfCancelled(std::nullopt));
}

TEST(RepositoryFrameTest, ACancelledTokenKeepsItsFirstReason)
{
    const CancelToken token;
    const CancelToken copy = token;
    copy.cancel(QStringLiteral("budget exceeded"));
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(token.reason(), QStringLiteral("budget exceeded"));
    token.cancel(QStringLiteral("later"));
    EXPECT_EQ(copy.reason(), QStringLiteral("budget exceeded"));
}

struct Tag
{
    QString name;
    static Tag fromJson(const json::Value &value)
    {
        return {json::ObjectReader(value).required<QString>("name")};
    }
    bool operator==(const Tag &) const = default;
};

TEST(RepositoryFrameTest, TolerantListsKeepOnlyObjects)
{
    EXPECT_EQ(parse::tolerantList<Tag>()(
                  json::Array{json::Object{{"name", "a"}}, 3, "x", json::Object{{"name", "b"}}}),
              (QList<Tag>{{QStringLiteral("a")}, {QStringLiteral("b")}}));
    EXPECT_TRUE(parse::tolerantList<Tag>()(json::Object{{"name", "a"}}).isEmpty());
    EXPECT_THROW(parse::list<Tag>()(json::Array{json::Object{{"name", "a"}}, 3}), json::TypeError);
}

} // namespace
} // namespace velmo
