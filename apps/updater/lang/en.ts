<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>DownLoadFile</name>
    <message>
        <source>Automatic updates</source>
        <translation>Automatic updates</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>file</source>
        <translation>file</translation>
    </message>
    <message>
        <source>Checking for updates</source>
        <translation>Checking for updates</translation>
    </message>
</context>
</TS>
