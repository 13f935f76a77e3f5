#pragma once

#include "presentation/program_texts.h"

// The texts both windows show and the command line does not, each in one
// place. Those with %1, %2 are filled in the order given by the comment.

namespace quillmere::texts {

inline constexpr char ProductName[] = "Quillmere";

inline constexpr char SocketsFailed[] = "Windows sockets initialization failed.";
inline constexpr char MainTitle[] = "Quillmere";
inline constexpr char Introduction[] =
    "An IP address must be assigned to make your device available on the network. Select a device and press Set IP "
    "Address to set its address. \n\nFor devices that have IP addresses already configured, press Configure to "
    "configure other properties.  ";
// Follows the list of adapters the discovery did not use, in the status row's tooltip.
inline constexpr char OtherAdapterAdvice[] = "restart Quillmere to choose one.";
// How the window waits longer on a slow link, in the same tooltip.
inline constexpr char SlowLinkAdvice[] =
    "right-click the list, choose Wait for Replies and give it 3000 ms, say. A search that finds the late "
    "replies of the one before also waits three times as long by itself.";

inline constexpr char ConfigureButton[] = "&Configure...";
inline constexpr char RefreshButton[] = "&Refresh";
inline constexpr char HelpButton[] = "Help...";
inline constexpr char SetIpButton[] = "Set IP Address...";

// The device rows' context menu and the saving of the list.
inline constexpr char CopyIpAddress[] = "Copy IP Address";
inline constexpr char CopyMacAddress[] = "Copy MAC Address";
inline constexpr char ConfigureMenuItem[] = "Configure...";
inline constexpr char SetIpMenuItem[] = "Set IP Address...";
inline constexpr char SaveListAs[] = "Save List As...";
inline constexpr char AssignAddressesMenuItem[] = "Assign Addresses...";
inline constexpr char QuietWaitMenuItem[] = "Wait for Replies...";

// Wait for Replies: how long a search waits for a new device.
inline constexpr char QuietWaitCaption[] = "Wait for Replies";
inline constexpr char QuietWaitPrompt[] =
    "A search ends once no new device has answered for this long. On a slow link (a Wi-Fi bridge, a tunnel, a "
    "far site) the replies take longer: give it 3000 ms or more. The list is searched again with the new wait, "
    "and the command line uses it too.";
inline constexpr char QuietWaitFieldName[] = "Wait for replies";
inline constexpr char MillisecondsSuffix[] = " ms";
// A field that takes any text (Windows lets one be pasted) says what it wants.
// %1: the shortest wait, %2: the longest
inline constexpr char QuietWaitNotANumber[] = "Give the wait in milliseconds, a whole number from %1 to %2.";

// Assign Addresses: a range for the selected devices, its progress and summary.
inline constexpr char AssignAddressesCaption[] = "Assign Addresses";
// %1: how many devices are selected
inline constexpr char AssignAddressesIntroduction[] =
    "Give the %1 selected devices consecutive addresses from the start address, with one subnet mask and gateway. "
    "Addresses that another listed device has are skipped.";
inline constexpr char AssignAddressesIntroductionOne[] =
    "Give the selected device the start address, with the subnet mask and gateway below. "
    "An address that another listed device has is skipped.";
inline constexpr char StartAddressLabel[] = "Start Address:";
inline constexpr char NowHeading[] = "Now";
inline constexpr char NewHeading[] = "New";
// %1: the device's MAC, %2: its new address
inline constexpr char AssignProgress[] = "Setting %1 to %2...";
// %1: the device's MAC, %2: its new address
inline constexpr char AssignConfirming[] = "Waiting for %1 to answer at %2...";
inline constexpr char AssignSummaryCaption[] = "Assign Addresses";
// %1: devices set, %2: devices in the range
inline constexpr char AssignSummary[] = "%1 of %2 devices were given their new address.";
inline constexpr char AssignCancelled[] = "Cancelled: the devices after the last one shown were not sent anything.";
inline constexpr char SaveRecordAs[] = "Save As...";
inline constexpr char SaveRecordCaption[] = "Save the Record As";
inline constexpr char JsonLinesFilter[] = "JSON lines (*.jsonl)";
inline constexpr char SaveListCaption[] = "Save List As";
inline constexpr char CsvFilter[] = "CSV files (*.csv)";
inline constexpr char JsonFilter[] = "JSON files (*.json)";
// %1: the file, %2: why
inline constexpr char SaveFailed[] = "The list could not be saved to %1.\n\n%2";
// The same for Assign Addresses' record. %1: the file, %2: why
inline constexpr char RecordSaveFailed[] = "The record could not be saved to %1.\n\n%2";

// %1: the product name
inline constexpr char AboutSummary[] =
    "The %1 program allows you to locate and configure your Tarq device. Most importantly it allows you to "
    "assign the initial IP address to make it available for use on the network.\n\nFor more information about "
    "your device, its manual and its firmware, please contact Tarq or the dealer who supplied it.";
inline constexpr char AboutCaption[] = "About %1";  // %1: the product name
inline constexpr char VersionLine[] = "Version %1"; // %1: the version
// The holder and licence of LICENSE and debian/copyright.
inline constexpr char Copyright[] = "Copyright (C) 2026 the Quillmere authors. Free software under the MIT License.";

inline constexpr char SetIpCaption[] = "Set %1 IP Address"; // %1: the product name
inline constexpr char SetIpIntroduction[] =
    "Assign an IP address, subnet mask, and gateway to your Tarq device. Contact your network administrator if "
    "you do not know this information.";
inline constexpr char NetworkSettings[] = "Network settings";
inline constexpr char ProductLabel[] = "Product: ";
inline constexpr char MacLabel[] = "MAC Address:";
inline constexpr char IpLabel[] = "IP Address:";
inline constexpr char MaskLabel[] = "Subnet Mask:";
inline constexpr char GatewayLabel[] = "Default Gateway:";
// The tooltip of the IP address control when it refuses a field's value.
inline constexpr char FieldRange[] = "Each field takes a value from 0 to 255.";

inline constexpr char PasswordCaption[] = "Enter Password";
inline constexpr char PasswordPrompt[] = "Enter the password for the device";
inline constexpr char NameLabel[] = "Name:";
// The password field's name for screen readers.
inline constexpr char PasswordFieldName[] = "Password";

inline constexpr char AdapterCaption[] = "Choose Adapter for Discovery";
inline constexpr char AdapterIntroduction[] =
    "Multiple network adapters have been found on your system. Choose the IP address of the adapter you would "
    "like to use for discovering Tarq devices. If you don't select an address one will be chosen automatically.";

// Names screen readers say for controls that show no text of their own.
inline constexpr char DeviceListName[] = "Devices found";
inline constexpr char DeviceListDescription[] =
    "One row per device: IP address, MAC address, name and product. Enter or a double-click configures the "
    "device; the menu key offers more.";
inline constexpr char BannerName[] = "Quillmere";
inline constexpr char NothingFoundHintName[] = "Why no device was found";
inline constexpr char ProgramIconName[] = "Quillmere icon";
inline constexpr char AdapterListName[] = "Adapters";
// %1: the address control's label, %2: which of its four numbers
inline constexpr char AddressFieldName[] = "%1, %2 number";
inline constexpr const char* AddressFieldOrdinals[4] = {"first", "second", "third", "fourth"};

inline constexpr char Ok[] = "OK";
inline constexpr char Cancel[] = "Cancel";

} // namespace quillmere::texts
