<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>FolderSearch</name>
    <message numerus="yes">
        <source>%n result(s)</source>
        <translation>
            <numerusform>%n result</numerusform>
            <numerusform>%n results</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n document(s)</source>
        <translation>
            <numerusform>%n document</numerusform>
            <numerusform>%n documents</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PluginFenceRenderer</name>
    <message numerus="yes">
        <source>Line %1: %n tab-separated cell(s) where the first line has %2.</source>
        <translation>
            <numerusform>Line %1: %n tab-separated cell where the first line has %2.</numerusform>
            <numerusform>Line %1: %n tab-separated cells where the first line has %2.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PluginNetworkApproval</name>
    <message numerus="yes">
        <source>Request Body (%n byte(s))</source>
        <translation>
            <numerusform>Request Body (%n byte)</numerusform>
            <numerusform>Request Body (%n bytes)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PluginWorkspaceWritesView</name>
    <message numerus="yes">
        <source>Existing file: %n byte(s)</source>
        <translation>
            <numerusform>Existing file: %n byte</numerusform>
            <numerusform>Existing file: %n bytes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Proposed file: %n byte(s)</source>
        <translation>
            <numerusform>Proposed file: %n byte</numerusform>
            <numerusform>Proposed file: %n bytes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WordCountBadge</name>
    <message numerus="yes">
        <source>About %n minutes</source>
        <translation>
            <numerusform>About %n minute</numerusform>
            <numerusform>About %n minutes</numerusform>
        </translation>
    </message>
</context>
</TS>
