@echo off
rem Runs every case of the kit; the report goes to relatorio-DATA beside this file.
cd /d "%~dp0"
set "PYTHON=python"
where py >nul 2>nul && set "PYTHON=py -3"
%PYTHON% driver\run.py %*
exit /b %ERRORLEVEL%
