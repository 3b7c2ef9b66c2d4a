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
    }
    return "unknown status";
}

}  // namespace zm::device
