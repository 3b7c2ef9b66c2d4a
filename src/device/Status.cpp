#include "device/Device.h"

namespace zm::device {

const char* statusText(Status s) {
    switch (s) {
        case Status::Ok: return "ok";
        case Status::InvalidHandle: return "invalid handle";
        case Status::DeviceNotFound: return "device not found";
        case Status::DeviceNotOpened: return "device not opened";
        case Status::IoError: return "i/o error";
        case Status::InsufficientResources: return "insufficient resources";
        case Status::InvalidParameter: return "invalid parameter";
        case Status::InvalidBaudRate: return "invalid baud rate";
        case Status::NotSupported: return "not supported";
        case Status::OtherError: return "other error";
        case Status::AccessDenied: return "access denied";
        case Status::DeviceBusy: return "in use by another program";
    }
    return "unknown status";
}

namespace {

int tellingRank(Status s) {
    switch (s) {
        case Status::Ok: return 5;
        case Status::AccessDenied: return 4;
        case Status::DeviceBusy: return 3;
        case Status::DeviceNotOpened: return 2;
        case Status::DeviceNotFound: return 0;
        default: return 1;
    }
}

}  // namespace

Status moreTelling(Status a, Status b) { return tellingRank(b) > tellingRank(a) ? b : a; }

}  // namespace zm::device
