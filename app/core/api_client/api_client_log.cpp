#include "core/api_client/api_client_log.h"

Q_LOGGING_CATEGORY(lcApiClient, "ApiClient")
Q_LOGGING_CATEGORY(lcApiClientPost, "ApiClient.post ERROR")
Q_LOGGING_CATEGORY(lcApiClientErrors, "ApiClient._handleDioError")
Q_LOGGING_CATEGORY(lcApiClientSse, "ApiClient.sse")
Q_LOGGING_CATEGORY(lcSseStreamParser, "SseStreamParser")
