#pragma once

// The identifiers of the program's resources and controls, shared by the
// resource script and the code. Plain macros: the resource compiler reads
// this file too.

#define IDD_ABOUT 100
#define IDD_MAIN 102
#define IDD_SET_IP 132
#define IDD_PASSWORD 144
#define IDD_ADAPTER 145
#define IDD_QUIET_WAIT 146
#define IDD_ASSIGN_ADDRESSES 147
#define IDD_ASSIGN_PROGRESS 148
#define IDD_ASSIGN_SUMMARY 149

#define IDI_PROGRAM 135
#define IDB_BANNER 137
#define IDI_DEVICE 146
#define IDI_NO_ADDRESS 147
#define IDI_SEARCHING 148
#define IDI_NOTHING_FOUND 149

// Main window.
#define IDC_DEVICE_LIST 1004
#define IDC_REFRESH 1023
#define IDC_CONFIGURE 1027
#define IDC_HELP_ABOUT 1036
#define IDC_SET_IP 1037
#define IDC_INTRODUCTION 1043
#define IDC_BANNER 1044
#define IDC_HINT 1045 // made at run time, under the list

// Set IP Address.
#define IDC_ADDRESS 1007
#define IDC_GATEWAY 1008
#define IDC_SUBNET_MASK 1025
#define IDC_PRODUCT 1032
#define IDC_MAC 1033

// Enter Password.
#define IDC_PASSWORD 1027

// Choose Adapter for Discovery.
#define IDC_ADAPTERS 1038
#define IDC_ADAPTER_INTRODUCTION 1039

// Wait for Replies.
#define IDC_QUIET_WAIT 1046
#define IDC_QUIET_WAIT_STEPS 1047
#define IDC_QUIET_WAIT_PROMPT 1048

// Assign Addresses, its progress and its summary.
#define IDC_ASSIGN_INTRODUCTION 1049
#define IDC_ASSIGN_START 1050
#define IDC_ASSIGN_MASK 1051
#define IDC_ASSIGN_GATEWAY 1052
#define IDC_ASSIGN_PREVIEW 1053
#define IDC_ASSIGN_REFUSAL 1054
#define IDC_ASSIGN_STEP 1055
#define IDC_ASSIGN_BAR 1056
#define IDC_ASSIGN_SUMMARY 1057
#define IDC_ASSIGN_DETAILS 1058
#define IDC_SAVE_RECORD 1059

// About.
#define IDC_ABOUT_SUMMARY 1034
#define IDC_ABOUT_VERSION 1040
#define IDC_ABOUT_COPYRIGHT 1041
#define IDC_ABOUT_PRODUCT 1042

// The device rows' menu and the keys of the main window.
#define IDM_COPY_ADDRESS 40001
#define IDM_COPY_MAC 40002
#define IDM_CONFIGURE 40003
#define IDM_SET_IP 40004
#define IDM_SAVE_LIST 40005
#define IDM_COPY_ROW 40006
#define IDM_QUIET_WAIT 40007
#define IDM_ASSIGN_ADDRESSES 40008
#define IDA_MAIN 160
