#pragma once
// The app's one HTTP client: IHttp over the engine's libcurl client. Requests use the engine
// client's default time-out and are never retried.
#include <string>

#include "engine/net/HttpClient.h"
#include "services/IHttp.h"

namespace Platform {

class Http : public IHttp {
public:
    // Made on first use, over the engine's client of the process; lives as long as the app.
    static Http& Instance();

    explicit Http(engine::HttpClient& client);

    HttpRequestHeaders& DefaultRequestHeaders() override { return m_defaultHeaders; }
    void GetAsync(const std::string& uri, ResponseCallback done) override;
    void GetStringAsync(const std::string& uri, StringCallback done) override;
    void PostAsync(const std::string& uri, FormUrlEncodedContent content,
                   ResponseCallback done) override;
    void PostAsync(const std::string& uri, FormUrlEncodedContent content,
                   CancellationToken cancellationToken, ResponseCallback done) override;
    void SendAsync(
        HttpRequestMessage request, ResponseCallback done,
        HttpCompletionOption completionOption = HttpCompletionOption::ResponseContentRead,
        CancellationToken cancellationToken = CancellationToken::None()) override;

private:
    engine::HttpClient& m_client;
    HttpRequestHeaders m_defaultHeaders;
};

}  // namespace Platform
