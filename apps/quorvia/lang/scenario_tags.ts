<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>ScenarioCtrDlg</name>
    <message>
        <source>[Scenario]</source>
        <translation>[SCEN]</translation>
    </message>
    <message>
        <source>[Position]</source>
        <translation>[POSI]</translation>
    </message>
    <message>
        <source>[Event]</source>
        <translation>[EVNT]</translation>
    </message>
</context>
</TS>
