// The online service of a test peer program: it only stands behind the discovery match maker,
// so it sends nothing (every message is refused) and plays no match of its own.
#pragma once

#include "online/service/OnlineService.h"

#include <string>

class IdlePeerService : public OnlineService {
public:
    // An empty url keeps the service's own hosted address.
    explicit IdlePeerService(std::string serviceName, std::string url = "")
        : OnlineService(2, 7, 3, 2), serviceName(std::move(serviceName)), url(std::move(url))
    {
    }
    ~IdlePeerService() override { shutdownWorker(); }
    std::string name() override { return serviceName; }
    std::string getPlayerName(const std::string&) override { return ""; }
    std::string hostedUrl() override { return url.empty() ? OnlineService::hostedUrl() : url; }
    std::string getCurrentMatchId() override { return serviceName; }
    bool isRealtime() override { return true; }
    std::shared_ptr<const boost::property_tree::ptree> getPlayerMetadata(const std::string&) override { return nullptr; }

protected:
    int32_t doSendMessage(std::shared_ptr<NetworkMessage>) override { return SEND_REFUSED; }
    void doLeaveMatch() override {}
    void doStartGame() override {}

private:
    const std::string serviceName;
    const std::string url;
};
