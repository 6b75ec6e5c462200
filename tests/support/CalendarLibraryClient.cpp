#include "support/CalendarLibraryClient.h"

#include <gtest/gtest.h>

namespace tarvello::testing {

CalendarLibraryClient::CalendarLibraryClient(const std::string& sourceUID,
                                             ECalClientSourceType type) {
    registry_ = e_source_registry_new_sync(nullptr, nullptr);
    if (auto* source =
            registry_ ? e_source_registry_ref_source(registry_, sourceUID.c_str()) : nullptr) {
        client_ =
            E_CAL_CLIENT(e_cal_client_connect_sync(source, type, guint32(-1), nullptr, nullptr));
        g_object_unref(source);
    }
}

CalendarLibraryClient::~CalendarLibraryClient() {
    if (client_) {
        g_object_unref(client_);
    }
    if (registry_) {
        g_object_unref(registry_);
    }
}

std::string CalendarLibraryClient::objectText(const std::string& uid, const std::string& rid) {
    ICalComponent* object = nullptr;
    if (!e_cal_client_get_object_sync(client_, uid.c_str(), rid.empty() ? nullptr : rid.c_str(),
                                      &object, nullptr, nullptr)) {
        return {};
    }
    gchar* text = i_cal_component_as_ical_string(object);
    std::string result = text;
    g_free(text);
    for (auto fold = result.find("\r\n "); fold != std::string::npos; fold = result.find("\r\n ")) {
        result.erase(fold, 3);
    }
    g_object_unref(object);
    return result;
}

std::string CalendarLibraryClient::create(const std::string& text) {
    auto* object = i_cal_component_new_from_string(text.c_str());
    gchar* uid = nullptr;
    GError* error = nullptr;
    e_cal_client_create_object_sync(client_, object, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr,
                                    &error);
    if (error) {
        ADD_FAILURE() << "the service refused the object: " << error->message;
        g_error_free(error);
    }
    g_object_unref(object);
    std::string result = uid ? uid : "";
    g_free(uid);
    return result;
}

std::string folded(const std::string& text) {
    std::string result;
    std::size_t column = 0;
    for (char each : text) {
        if (each == '\r' || each == '\n') {
            column = 0;
        } else if (++column > 74) {
            result += "\r\n ";
            column = 2;
        }
        result += each;
    }
    return result;
}

} // namespace tarvello::testing
