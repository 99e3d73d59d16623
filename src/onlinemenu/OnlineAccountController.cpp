#include "OnlineAccountController.h"

#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"

bool OnlineAccountController::isLoggedIn()
{
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    return service && service->isLoggedIn();
}

std::string OnlineAccountController::getUsername()
{
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    return service ? service->getUsername() : std::string();
}

std::string OnlineAccountController::getEmail()
{
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    return service ? service->getEmail() : std::string();
}

std::string OnlineAccountController::getSocialProvider()
{
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    return service ? service->getSocial() : std::string();
}
